#include "gui/CShowApp.h"

#include <string>
#include <vector>

#include "gui/ConfigDocument.h"
#include "gui/QuitSignals.h"
#include "gui/ShowApplication.h"

namespace {

constexpr int quit_poll_ms = 100;

}  // namespace

// Once a signal asked for the end, no modal window is shown any more.
CShowApp::CShowApp() : refusal_(quit_signals::requested) {}

CShowApp::~CShowApp() = default;

bool CShowApp::OnInit() {
    SetAppName("VisualZelmar");
    SetVendorName("Halvorn");
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(argv[i].utf8_string());
    refusal_.Register();
    app_ = std::make_unique<ShowApplication>(config_document_opener());
    // The poll runs from the start: the modal windows of the start-up (its
    // questions) run their own event loops, where it cancels them.
    quit_timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (app_) app_->poll_quit_signal();
    });
    quit_timer_.Start(quit_poll_ms);
    if (app_->start(arguments)) return true;
    quit_timer_.Stop();
    return false;
}

int CShowApp::OnExit() {
    quit_timer_.Stop();
    app_.reset();
    return wxApp::OnExit();
}
