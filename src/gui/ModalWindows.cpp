#include "gui/ModalWindows.h"

#include <gtk/gtk.h>

#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <vector>

namespace modal_windows {
namespace {

// GTK's top-level windows that are shown and modal: wx's modal dialogs and
// GTK's own while they run.
std::vector<GtkWindow*> shown_modal_windows() {
    std::vector<GtkWindow*> found;
    GList* windows = gtk_window_list_toplevels();
    for (GList* item = windows; item != nullptr; item = item->next) {
        GtkWindow* window = GTK_WINDOW(item->data);
        if (gtk_widget_get_visible(GTK_WIDGET(window)) && gtk_window_get_modal(window)) found.push_back(window);
    }
    g_list_free(windows);
    return found;
}

}  // namespace

void cancel_all() {
    // wx's dialogs end through wx, so that their ShowModal returns Cancel.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog != nullptr && dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    // What is still shown is GTK's own (message boxes, the file chooser):
    // answered with its cancel response.
    for (GtkWindow* window : shown_modal_windows())
        if (GTK_IS_DIALOG(window)) gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
}

bool any_open() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<wxDialog*>(window); dialog != nullptr && dialog->IsModal()) return true;
    return !shown_modal_windows().empty();
}

int Refusal::Enter(wxDialog*) { return refuse_ && refuse_() ? wxID_CANCEL : wxID_NONE; }

}  // namespace modal_windows
