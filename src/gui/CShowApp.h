#pragma once
// The program's wx application: ShowApplication started from the command
// line, and the poll that ends the program when the interrupt or terminate
// signal asked for it. vzelmar is this application; test programs derive
// from it.
#include <wx/app.h>
#include <wx/timer.h>

#include <memory>

#include "gui/ModalWindows.h"

class ShowApplication;

class CShowApp : public wxApp {
public:
    CShowApp();
    ~CShowApp() override;

    bool OnInit() override;
    int OnExit() override;

    // Null before start-up and after the end.
    ShowApplication* application() const { return app_.get(); }

private:
    std::unique_ptr<ShowApplication> app_;
    wxTimer quit_timer_;
    modal_windows::Refusal refusal_;
};
