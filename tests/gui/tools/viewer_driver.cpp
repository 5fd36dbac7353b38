// viewer_driver [configuration...]: vzelmar's application (CShowApp) with a
// hand on its dialogs, for the tests that end the program while a modal
// window is up. The environment says what it does:
//   ZELMAR_DRIVE_COMMAND  a menu command (its id) run once start-up is done;
//   ZELMAR_DRIVE_ANSWER   "1": the "Load file" questions answered No, their
//                         messages OK, without showing them;
//   ZELMAR_DRIVE_MOVIE    the path chosen in the save dialog of Record AVI,
//                         without showing it.
// Every other modal window is shown, and once it is up the driver writes
// "modal: <title>" to standard output: from the window's own event loop,
// so the window is running when the line is there.
#include <gtk/gtk.h>

#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "gui/CMainFrame.h"
#include "gui/CShowApp.h"
#include "gui/ShowApplication.h"

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

class Answers : public wxModalDialogHook {
protected:
    int Enter(wxDialog* dialog) override {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog); box != nullptr && answer_questions_ &&
                                                                box->GetTitle() == "Load file")
            return (box->GetMessageDialogStyle() & wxYES_NO) != 0 ? wxID_NO : wxID_OK;
        if (auto* file = dynamic_cast<wxFileDialog*>(dialog); file != nullptr && !movie_.empty()) {
            // GTK's chooser takes the path once it has read its folder.
            file->SetPath(wxString::FromUTF8(movie_));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (file->GetPath().empty() && std::chrono::steady_clock::now() < deadline) {
                wxTheApp->Yield(true);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            return wxID_OK;
        }
        return wxID_NONE;
    }

private:
    bool answer_questions_ = environment("ZELMAR_DRIVE_ANSWER") == "1";
    std::string movie_ = environment("ZELMAR_DRIVE_MOVIE");
};

// The titles of the modal windows shown now.
std::set<std::string> modal_titles() {
    std::set<std::string> titles;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        if (!gtk_widget_get_visible(GTK_WIDGET(window)) || !gtk_window_get_modal(window)) continue;
        const char* title = gtk_window_get_title(window);
        titles.insert(title != nullptr ? title : "");
    }
    g_list_free(windows);
    return titles;
}

class DrivenApp : public CShowApp {
public:
    bool OnInit() override {
        answers_.Register();
        report_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { report(); });
        report_.Start(20);
        if (!CShowApp::OnInit()) return false;
        if (const std::string command = environment("ZELMAR_DRIVE_COMMAND"); !command.empty())
            CallAfter([this, id = std::atoi(command.c_str())] {
                if (application() != nullptr && application()->main_frame() != nullptr)
                    application()->main_frame()->run_command(id);
            });
        return true;
    }

    int OnExit() override {
        report_.Stop();
        return CShowApp::OnExit();
    }

private:
    void report() {
        for (const auto& title : modal_titles())
            if (reported_.insert(title).second) {
                std::printf("modal: %s\n", title.c_str());
                std::fflush(stdout);
            }
    }

    Answers answers_;
    wxTimer report_;
    std::set<std::string> reported_;
};

}  // namespace

wxIMPLEMENT_APP(DrivenApp);

