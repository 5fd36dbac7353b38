#pragma once
// The modal windows that are up: wx's own dialogs (About, Go to frame, the
// codec list, the file dialogs) and GTK's native ones (message boxes run
// by GTK itself). The end of the program cancels them all before it closes
// anything, and shows no new one.
#include <wx/modalhook.h>

#include <functional>

namespace modal_windows {

// Ends every modal window that is up as its Cancel would: ShowModal then
// returns wxID_CANCEL once its own event loop runs again.
void cancel_all();
// Whether a modal window is up (also one cancelled whose loop has not
// returned yet).
bool any_open();

// While registered, a modal window asked for when `refuse` says so is not
// shown: its ShowModal gives wxID_CANCEL at once.
class Refusal : public wxModalDialogHook {
public:
    explicit Refusal(std::function<bool()> refuse) : refuse_(std::move(refuse)) {}

protected:
    int Enter(wxDialog* dialog) override;

private:
    std::function<bool()> refuse_;
};

}  // namespace modal_windows
