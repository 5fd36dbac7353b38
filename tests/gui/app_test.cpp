// The application object under a display: start-up with a temporary home
// and working folder, the menus, toolbar, status bar and dialog bar it
// makes, the recent-file list across restarts, the About box and File >
// Open with their dialogs answered in the test.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/mdi.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/toolbar.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "gui/CAboutDlg.h"
#include "gui/CConsoleLog.h"
#include "gui/CShowDlgBar.h"
#include "gui/CShowView.h"
#include "gui/Ids.h"
#include "gui/support/AppFixture.h"

namespace {

using namespace gui_testing;
namespace fs = std::filesystem;

class StartUp : public AppFixture {};

// The log file's name must match the program name, a group of eight digits, a group of six digits
// and ".log". Both sides of the folder check are made canonical, so a temporary folder reached
// through a link still compares equal to the log's folder.
TEST_F(StartUp, LogFileInTheWorkingFolderHoldsReady) {
    start();
    const fs::path log = fs::path(app->log_file());
    EXPECT_TRUE(std::regex_match(log.filename().string(), std::regex(R"(VZelmar\.\d{8}\.\d{6}\.log)")))
        << log;
    EXPECT_EQ(fs::canonical(folders.work().path()), fs::canonical(fs::absolute(log).parent_path()));
    const std::string text = testing_support::read_file(app->log_file());
    // Each log line is expected to carry the source file it came from as well as the message, so
    // the file marker and the message are looked for separately.
    EXPECT_NE(text.find("show.cpp("), std::string::npos) << text;
    EXPECT_NE(text.find("message: Visual Zelmar ready"), std::string::npos) << text;

    // The log window is filled through events, so they are pumped until its text control shows the
    // message. The assert ends the test if that never happens within pump_until's limit.
    ASSERT_TRUE(pump_until([&] { return app->log_window()->text()->GetValue().Contains("Visual Zelmar ready"); }));
    EXPECT_EQ("Messages", app->log_window()->GetTitle());
    // The settings live under the maker's key.
    open("a.cfg");
    // The check comes after a document has been opened, and it looks under the fixture's temporary
    // home rather than the real one.
    EXPECT_TRUE(fs::exists(folders.home().path() / ".config/Halvorn/VisualZelmar.conf"));
}

TEST_F(StartUp, EndingWritesTheSummaryOfWarnings) {
    start();
    // The path is kept before stop(), so the log can still be read once the application has ended.
    const std::string log = app->log_file();
    LOG_WARNING("a warning to repeat");
    stop();
    const std::string text = testing_support::read_file(log);
    const auto summary = text.find("Repeating warnings/errors:");
    ASSERT_NE(summary, std::string::npos) << text;
    // The search starts at `summary`, so the warning must appear again inside the summary and not
    // only where it was first logged.
    EXPECT_NE(text.find("a warning to repeat", summary), std::string::npos);
}

TEST_F(StartUp, CommandLineFileOpensAndOneThatFailsEndsStartUp) {
    start({"first.cfg"});
    ASSERT_EQ(1u, app->documents().size());
    // The command-line name reaches the document as an absolute path built from the starting
    // folder.
    EXPECT_EQ(fs::absolute("first.cfg").string(), app->documents()[0]->path());
    stop();

    refused.insert("broken.cfg");
    // This is a fresh application whose opener gives no document for any path. Its one
    // command-line file therefore fails, and start() must report false instead of running on.
    app = std::make_unique<ShowApplication>([](const std::string&) { return nullptr; });
    EXPECT_FALSE(app->start({"broken.cfg"}));
}

// Opening a configuration changes the working directory to its folder;
// the later files of the command line are still found from the folder the
// program started in.
TEST_F(StartUp, CommandLinePathsAreTakenFromTheStartingFolder) {
    // A/B exists so that a wrong lookup has something to find. Once the working directory has
    // moved into A, "B/second.cfg" would resolve to A/B/second.cfg, which holds no file, and the
    // opener would return null.
    for (const char* folder : {"A", "B", "A/B"}) fs::create_directories(folder);
    for (const char* file : {"A/first.cfg", "B/second.cfg"}) std::ofstream(file) << "[Files]\n";
    std::vector<std::string> asked;
    start({"A/first.cfg", "B/second.cfg"}, [&](const std::string& path) -> std::unique_ptr<ShowDocument> {
        asked.push_back(path);
        if (!fs::exists(path)) return nullptr;
        // The opener moves into the configuration's folder the way a real open does, which is
        // exactly what the second path has to survive.
        fs::current_path(fs::path(path).parent_path());
        TestDocumentSpec spec;
        spec.path = path;
        // Each document gets its own trajectory file, numbered by how many times the opener has
        // been called: trajectory.1, then trajectory.2.
        const fs::path trajectory = folders.work().path() / ("trajectory." + std::to_string(asked.size()));
        return std::make_unique<TestDocument>(std::move(spec), trajectory.string());
    });
    const fs::path work = folders.work().path();
    ASSERT_EQ(2u, app->documents().size());
    // Both paths must reach the opener absolute and rooted at the starting folder. Had the second
    // been resolved from A, it would have named A/B/second.cfg, and only one document would exist.
    EXPECT_EQ(fs::absolute(work / "A/first.cfg"), fs::path(asked[0]));
    EXPECT_EQ(fs::absolute(work / "B/second.cfg"), fs::path(asked[1]));
}

TEST_F(StartUp, FailedStartUpAfterAnOpenedFileEndsWithoutACrash) {
    refused.insert("missing.cfg");
    // The failing file is refused under both its relative and its absolute name, so it fails
    // whichever form the opener is asked with.
    refused.insert(fs::absolute("missing.cfg").string());
    ASSERT_FALSE(try_start({"first.cfg", "missing.cfg"}));
    // The first file opened before the second failed, so one document is still held when start-up
    // gives up.
    ASSERT_EQ(1u, app->documents().size());
    // wx ends a failed start-up so: the windows are deleted first, the
    // application object after them.
    delete app->main_frame();
    // Once the main frame is deleted directly, the application must report that it has none, so
    // its own teardown does not reach the deleted window.
    EXPECT_EQ(nullptr, app->main_frame());
    app.reset();
    // Destroying the application closes the one document left over from the failed start-up,
    // exactly once.
    EXPECT_EQ(1u, closed.size());
}

// Every command of the menus, as the table of items gives them.
struct MenuCase {
    // The id looked up in the menu bar and the toolbar.
    int id;
    // The expected text without accelerator, as GetItemLabelText returns it.
    const char* label;
    // True for items that exist only while a document is open.
    bool with_document_only;
};

// The first five items are present with or without a document; every item after them appears only
// once a document is open.
const MenuCase menu_items[] = {
    {ids::open, "Open...", false},
    {ids::exit, "Exit", false},
    {ids::toolbar, "Toolbar", false},
    {ids::status_bar, "Status Bar", false},
    {ids::about, "About Visual Zelmar...", false},
    {ids::close, "Close", true},
    {ids::record_avi, "Record AVI...", true},
    {ids::frame_set, "Frame Set", true},
    {ids::trajectory_settings, "Trajectory Settings", true},
    {ids::graphic, "Graphic", true},
    {ids::scene_settings, "Scene Settings", true},
    {ids::object_colors, "Object Colors", true},
    {ids::start, "Start", true},
    {ids::stop, "Stop", true},
    {ids::first_frame, "Restart", true},
    {ids::next_frame, "Next frame", true},
    {ids::previous_frame, "Previous frame", true},
    {ids::go_to_frame, "Go to frame...", true},
    {ids::reset_camera, "Reset camera", true},
    {ids::save_distributions, "Save Distributions", true},
    {ids::trajectory_coordinates, "Trajectory Coordinates", true},
    {ids::diffusion, "Diffusion", true},
    {ids::p700, "P700", true},
    {ids::new_window, "New Window", true},
    {ids::cascade, "Cascade", true},
    {ids::tile, "Tile", true},
    {ids::arrange_icons, "Arrange Icons", true},
};

TEST_F(StartUp, MenusFollowWhetherADocumentIsOpen) {
    start();
    for (const auto& item : menu_items) {
        const wxMenuItem* found = frame().GetMenuBar()->FindItem(item.id);
        // Without a document, FindItem must find exactly the items that are not marked
        // with_document_only.
        EXPECT_EQ(!item.with_document_only, found != nullptr) << item.label;
        if (found != nullptr) {
            EXPECT_EQ(item.label, found->GetItemLabelText()) << item.id;
        }
    }
    // The accelerator follows the tab in the raw label and is dropped by GetItemLabelText, so the
    // raw label is split here instead.
    EXPECT_EQ("Ctrl+O", frame().GetMenuBar()->FindItem(ids::open)->GetItemLabel().AfterFirst('\t'));

    open("a.cfg");
    for (const auto& item : menu_items) {
        const wxMenuItem* found = frame().GetMenuBar()->FindItem(item.id);
        ASSERT_NE(nullptr, found) << item.label;
        EXPECT_EQ(item.label, found->GetItemLabelText());
    }
    const wxString titles[] = {"File", "View", "Run", "Statistics", "Window", "Help"};
    // These positions are what the other tests rely on: View is 1, Run 2, Statistics 3 and Window
    // 4.
    ASSERT_EQ(std::size(titles), frame().GetMenuBar()->GetMenuCount());
    for (std::size_t i = 0; i < std::size(titles); ++i)
        EXPECT_EQ(titles[i], frame().GetMenuBar()->GetMenuLabelText(i));

    app->close_document(*app->documents().front());
    // Closing the only document brings back the menu bar without the document items.
    EXPECT_EQ(nullptr, frame().GetMenuBar()->FindItem(ids::close));
}

TEST_F(StartUp, ItemsWithoutACommandStayDisabled) {
    start();
    open("a.cfg");
    // The pump lets the new document's windows settle before the update-UI handlers run.
    pump();
    // DoMenuUpdates runs the update-UI handlers of View and Statistics, which is what sets the
    // items' enabled state checked below.
    for (wxMenu* menu : {frame().GetMenuBar()->GetMenu(1), frame().GetMenuBar()->GetMenu(3)})
        frame().DoMenuUpdates(menu);
    for (const int id : ids::disabled_items) EXPECT_FALSE(frame().GetMenuBar()->IsEnabled(id)) << id;
    // Commands with a handler are enabled; Stop only while playing.
    frame().DoMenuUpdates(frame().GetMenuBar()->GetMenu(2));
    EXPECT_TRUE(frame().GetMenuBar()->IsEnabled(ids::start));
    // Stop is disabled because nothing has started playing yet.
    EXPECT_FALSE(frame().GetMenuBar()->IsEnabled(ids::stop));
}

// Cascade, Tile and Arrange Icons are offered only where the document
// windows are windows of their own; over tabs they would do nothing.
TEST_F(StartUp, WindowArrangementsOnlyWhereTheFrameCanArrange) {
    start();
    open("a.cfg");
    pump();
    frame().DoMenuUpdates(frame().GetMenuBar()->GetMenu(4));
    for (const int id : {ids::cascade, ids::tile, ids::arrange_icons})
        EXPECT_EQ(!wxMDIParentFrame::IsTDI(), frame().GetMenuBar()->IsEnabled(id)) << id;
    // New Window stays enabled on both kinds of platform.
    EXPECT_TRUE(frame().GetMenuBar()->IsEnabled(ids::new_window));
}

TEST_F(StartUp, ToolbarAndStatusBar) {
    start();
    wxToolBar* tools = frame().GetToolBar();
    ASSERT_NE(nullptr, tools);
    const struct {
        int id;
        const char* tip;
    } tips[] = {{ids::stop, "Stop show"},           {ids::start, "Start show"},
                {ids::first_frame, "First frame"},  {ids::next_frame, "Next frame"},
                {ids::previous_frame, "Previous frame"}, {ids::go_to_frame, "Set current frame"}};
    for (const auto& tip : tips) {
        ASSERT_NE(nullptr, tools->FindById(tip.id)) << tip.tip;
        // The short help is the tooltip each tool shows.
        EXPECT_EQ(tip.tip, tools->GetToolShortHelp(tip.id));
    }
    EXPECT_NE(nullptr, tools->FindById(ids::open));
    // Open, separator, four frame tools and Start/Stop, separator, Go to.
    EXPECT_EQ(9u, tools->GetToolsCount());
    // Position 8 is the last of the nine slots, so Go to ends the bar.
    EXPECT_EQ(ids::go_to_frame, tools->GetToolByPos(8)->GetId());

    wxStatusBar* status = frame().GetStatusBar();
    ASSERT_NE(nullptr, status);
    EXPECT_EQ(4, status->GetFieldsCount());
    // Of the four fields, the first shows "Ready" once start-up is done.
    EXPECT_EQ("Ready", status->GetStatusText(0));
}

TEST_F(StartUp, DialogBarStartsWithItsValues) {
    start();
    const CShowDlgBar& bar = frame().dialog_bar();
    const DisplaySwitches switches = bar.switches();
    EXPECT_TRUE(switches.subst1 && switches.subst2 && switches.surface && switches.color_by_potential &&
                switches.stop_on_contact && switches.stop_on_dock && switches.unhide_docked);
    EXPECT_FALSE(switches.fly_mode);
    // The surface check exists but is not shown when there is no document.
    EXPECT_FALSE(bar.check(ids::surface)->IsShown());
    // The total is held as text: "0" and an empty type list before any trajectory is loaded.
    EXPECT_EQ("0", bar.frames_total());
    EXPECT_EQ(0u, bar.types()->GetCount());
    for (const char* text : {"Frames total", "Keyboard navigation:", "Mouse navigation:",
                             "Use right mouse button to move/rotate camera"}) {
        // `found` is carried across all children, so any one label may match.
        bool found = false;
        for (const wxWindow* child : bar.GetChildren())
            if (const auto* label = dynamic_cast<const wxStaticText*>(child)) {
                wxString shown = label->GetLabel();
                // Wrapped labels are joined with spaces, so a label split over two lines still
                // equals the one-line text.
                shown.Replace("\n", " ");
                found = found || shown == text;
            }
        EXPECT_TRUE(found) << text;
    }
}

// Without a document the checks and the type list take no input: what
// they would change is shown nowhere, and the next document would open
// with it.
TEST_F(StartUp, DialogBarControlsTakeInputOnlyWhileADocumentIsOpen) {
    start();
    const CShowDlgBar& bar = frame().dialog_bar();
    const int checks[] = {ids::subst1,       ids::subst2,        ids::color_by_potential, ids::stop_on_contact,
                          ids::stop_on_dock, ids::unhide_docked, ids::fly_mode};
    const auto expect_enabled = [&](bool enabled) {
        // The seven checks and the type list share one enabled state. The surface check is not
        // among them, since it is hidden here.
        for (const int id : checks) EXPECT_EQ(enabled, bar.check(id)->IsEnabled()) << id;
        EXPECT_EQ(enabled, bar.types()->IsEnabled());
    };
    expect_enabled(false);
    open("one.cfg");
    expect_enabled(true);
    // Closing through the menu command must disable the controls again, just as close_document
    // would.
    frame().run_command(ids::close);
    expect_enabled(false);
}

TEST_F(StartUp, OpenedDocumentsFillTheTypesAndFramesTotal) {
    specs["two.cfg"].types = {"surface", "cells"};
    // Both entries are set before start(), so the fixture's opener gives two.cfg these types and
    // twelve frames.
    specs["two.cfg"].frames = moving_frames(12);
    start();
    open("two.cfg");
    EXPECT_EQ("12", frame().dialog_bar().frames_total());
    ASSERT_EQ(2u, frame().dialog_bar().types()->GetCount());
    EXPECT_EQ("cells", frame().dialog_bar().types()->GetString(1));
    // The types appear in the order of the spec, and the first is selected.
    EXPECT_EQ(0, frame().dialog_bar().types()->GetSelection());
}

// A calculation started anew writes its frames while nothing plays.
TEST_F(StartUp, FramesTotalFollowsAGrowingTrajectoryWithoutPlayback) {
    specs["growing.cfg"].frames = moving_frames(1);
    start();
    ASSERT_NE(nullptr, open("growing.cfg"));
    EXPECT_EQ("1", frame().dialog_bar().frames_total());
    // Forty-three frames replace the single one in the file the document reads, while nothing is
    // playing.
    visualization_testing::write_trajectory(folders.work().file("trajectory.1.bin"), moving_frames(43));
    // The bar must notice the longer file on its own within three seconds, without Start ever
    // being run.
    EXPECT_TRUE(pump_until([&] { return frame().dialog_bar().frames_total() == "43"; }, std::chrono::seconds(3)))
        << frame().dialog_bar().frames_total();
}

TEST_F(StartUp, FiveConfigurationsLeaveTheNewestFourAcrossARestart) {
    start();
    for (const char* path : {"/data/one.cfg", "/data/two.cfg", "/data/three.cfg", "/data/four.cfg", "/data/five.cfg"})
        ASSERT_NE(nullptr, open(path));
    const auto newest_four = [&] {
        std::vector<std::string> files;
        for (std::size_t i = 0; i < app->recent_files().GetCount(); ++i)
            files.push_back(app->recent_files().GetHistoryFile(i).utf8_string());
        return files;
    };
    const std::vector<std::string> expected = {"/data/five.cfg", "/data/four.cfg", "/data/three.cfg", "/data/two.cfg"};
    // Of the five, only the last four remain, newest first: one.cfg was dropped when five.cfg came
    // in.
    EXPECT_EQ(expected, newest_four());

    start();  // a new application object, as the next run of the program
    // The history is read back in the new application object from the settings under the temporary
    // home.
    EXPECT_EQ(expected, newest_four());
    // The File menu lists them; choosing one opens it.
    const wxMenuItem* first = frame().GetMenuBar()->FindItem(wxID_FILE1);
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(first->GetItemLabelText().Contains("five.cfg"));
    // wxID_FILE1 + 3 is the fourth entry, /data/two.cfg, and `opened` records that the opener was
    // asked for it.
    frame().run_command(wxID_FILE1 + 3);
    EXPECT_EQ("/data/two.cfg", opened.back());
}

TEST_F(StartUp, FailedOpenLeavesNoDocumentAndNoRecentEntry) {
    start();
    refused.insert("refused.cfg");
    // A refused file makes open return null.
    EXPECT_EQ(nullptr, open("refused.cfg"));
    EXPECT_TRUE(app->documents().empty());
    EXPECT_EQ(0u, app->recent_files().GetCount());
    // Nothing of the failed open stays behind: no document, no history entry and no view.
    EXPECT_TRUE(frame().views().empty());
}

// Chooses `path` in the file dialog. GTK's chooser takes a path it is given
// once it has read the path's folder, so the events it needs are served
// first.
class ChooseFile : public wxExpectModalBase<wxFileDialog> {
public:
    // `filter` is written when the dialog appears, so the caller's wxString must outlive the
    // dialog call.
    explicit ChooseFile(std::string path, wxString* filter) : path_(std::move(path)), filter_(filter) {}

protected:
    // The dialog's wildcard is recorded, the path is set, events are served for up to five seconds
    // until the chooser reports that path, and the dialog then ends with OK.
    int OnInvoked(wxFileDialog* dialog) const override {
        *filter_ = dialog->GetWildcard();
        dialog->SetPath(wxString::FromUTF8(path_));
        pump_until([&] { return dialog->GetPath() == wxString::FromUTF8(path_); }, std::chrono::seconds(5));
        return wxID_OK;
    }

private:
    std::string path_;
    wxString* filter_;
};

TEST_F(StartUp, FileOpenRunsTheFileDialog) {
    start();
    const std::string path = folders.work().file("chosen.cfg");
    std::ofstream(path) << "[Files]\n";
    wxString filter;
    // wxTEST_DIALOG runs the command and expects this one modal dialog during it.
    wxTEST_DIALOG(frame().run_command(ids::open), ChooseFile(path, &filter));
    EXPECT_EQ("Config files (*.cfg)|*.cfg|All Files (*.*)|*.*", filter);
    ASSERT_EQ(1u, opened.size());
    EXPECT_EQ(path, opened[0]);
    EXPECT_EQ(1u, app->documents().size());

    wxTEST_DIALOG(frame().run_command(ids::open), wxExpectDismissableModal<wxFileDialog>(wxID_CANCEL));
    // A cancelled dialog asks the opener for nothing, so `opened` keeps its single entry.
    EXPECT_EQ(1u, opened.size());
}

class ExpectAbout : public wxExpectModalBase<CAboutDlg> {
public:
    // `title` receives the dialog's title; the caller owns it.
    explicit ExpectAbout(wxString* title) : title_(title) {}

protected:
    // The title is recorded and the box is dismissed with OK, as if its button had been pressed.
    int OnInvoked(CAboutDlg* dialog) const override {
        *title_ = dialog->GetTitle();
        return wxID_OK;
    }

private:
    wxString* title_;
};

TEST_F(StartUp, AboutBox) {
    start();
    wxString title;
    wxTEST_DIALOG(frame().run_command(ids::about), ExpectAbout(&title));
    EXPECT_EQ("About Visual Zelmar", title);
}

TEST_F(StartUp, ClosingAndExitCloseEveryDocument) {
    start();
    TestDocument* first = open("one.cfg");
    ASSERT_NE(nullptr, first);
    // New Window adds a second view of the same document.
    frame().run_command(ids::new_window);
    EXPECT_EQ(2u, frame().views().size());
    // Close removes the document together with both of its views.
    frame().run_command(ids::close);
    EXPECT_TRUE(app->documents().empty());
    EXPECT_TRUE(frame().views().empty());

    open("two.cfg");
    open("three.cfg");
    frame().run_command(ids::exit);
    EXPECT_TRUE(app->documents().empty());
    // Exit closed three.cfg before two.cfg, after one.cfg had already been closed by the Close
    // command.
    EXPECT_EQ((std::vector<std::string>{"one.cfg", "three.cfg", "two.cfg"}), closed);
    stop();  // the frame closed, its deletion still pending
}

TEST_F(StartUp, ClosingTheLastViewClosesItsDocument) {
    start();
    ASSERT_NE(nullptr, open("one.cfg"));
    frame().run_command(ids::new_window);
    ASSERT_EQ(2u, frame().views().size());
    // Close on the view's parent window succeeds, and because another view remains the document
    // stays open.
    EXPECT_TRUE(frame().active_view()->GetParent()->Close());  // one view of two: it goes
    pump();
    EXPECT_EQ(1u, frame().views().size());
    EXPECT_EQ(1u, app->documents().size());
    // Closing the last view also closes the document that it showed.
    frame().views().front()->GetParent()->Close();  // the last one: the document goes with it
    pump();
    EXPECT_TRUE(frame().views().empty());
    EXPECT_TRUE(app->documents().empty());
}

}  // namespace
