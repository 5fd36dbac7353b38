/*
 * The main window of the trajectory viewer is a multiple-document frame that owns the menu bars,
 * the toolbar, the status bar and a left-hand side bar, and lists its child frames, each of which
 * holds one view of a document. Two menu bars exist at once, one for when no document is open and
 * one for open documents, and update_menus swaps them as the child list empties or fills. Commands
 * meant for a view go to the active view and the rest go to the application object. A timer and
 * the idle handler keep the frame count, the caption and the lock indicators current.
 */
#include "gui/CMainFrame.h"

#include <wx/artprov.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/laywin.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/utils.h>

#include <algorithm>

#include "gui/CAboutDlg.h"
#include "gui/CConsoleLog.h"
#include "gui/CShowChildFrame.h"
#include "gui/CShowDlgBar.h"
#include "gui/CShowView.h"
#include "gui/Ids.h"
#include "gui/ShowApplication.h"

namespace {

// Ids wxID_FILE1 to wxID_FILE1 + 3 are the recent-file menu items: the constructor binds on_recent
// to this range, and show_recent_files removes exactly these ids before inserting the current
// list.
constexpr int recent_files = 4;
// The frames-total timer fires four times a second.
constexpr int frames_total_period_ms = 250;

// The commands that go to the active view.
constexpr int view_commands[] = {ids::start,          ids::stop,        ids::first_frame,  ids::next_frame,
                                 ids::previous_frame, ids::go_to_frame, ids::reset_camera, ids::frame_set,
                                 ids::record_avi};

bool is_view_command(int id) { return std::ranges::find(view_commands, id) != std::end(view_commands); }

// Cascade, Tile and Arrange Icons move document windows about; where those
// are tabs (this platform's frame), there is nothing to arrange.
constexpr int arrangements[] = {ids::cascade, ids::tile, ids::arrange_icons};

bool is_arrangement(int id) { return std::ranges::find(arrangements, id) != std::end(arrangements); }

// IsTDI is true where the frame shows its children as tabs; there the arrangement items stay
// disabled, both when the menus are built and on each UI update.
bool can_arrange() { return !wxMDIParentFrame::IsTDI(); }

constexpr const char* application_title = "VisualZelmar";

// The separator and Exit always end this menu, whether or not a document is open;
// show_recent_files relies on them being the last two items.
wxMenu* file_menu(bool document_open) {
    auto* menu = new wxMenu;
    menu->Append(ids::open, "&Open...\tCtrl+O");
    if (document_open) {
        menu->Append(ids::close, "&Close");
        menu->AppendCheckItem(ids::record_avi, "Record &AVI...");
    }
    menu->AppendSeparator();
    menu->Append(ids::exit, "E&xit");
    return menu;
}

wxMenu* view_menu(bool document_open) {
    auto* menu = new wxMenu;
    menu->AppendCheckItem(ids::toolbar, "&Toolbar");
    menu->AppendCheckItem(ids::status_bar, "&Status Bar");
    if (document_open) {
        menu->AppendCheckItem(ids::frame_set, "&Frame Set");
        menu->AppendSeparator();
        menu->Append(ids::trajectory_settings, "T&rajectory Settings");
        menu->Append(ids::graphic, "&Graphic");
        menu->Append(ids::scene_settings, "S&cene Settings");
        menu->Append(ids::object_colors, "&Object Colors");
    }
    return menu;
}

wxMenu* run_menu() {
    auto* menu = new wxMenu;
    menu->Append(ids::start, "&Start");
    menu->Append(ids::stop, "S&top");
    menu->Append(ids::first_frame, "&Restart");
    menu->Append(ids::next_frame, "&Next frame");
    menu->Append(ids::previous_frame, "&Previous frame");
    menu->Append(ids::go_to_frame, "&Go to frame...");
    menu->AppendSeparator();
    menu->Append(ids::reset_camera, "Reset &camera");
    return menu;
}

wxMenu* statistics_menu() {
    auto* menu = new wxMenu;
    menu->Append(ids::save_distributions, "&Save Distributions");
    menu->Append(ids::trajectory_coordinates, "&Trajectory Coordinates");
    menu->Append(ids::diffusion, "&Diffusion");
    menu->Append(ids::p700, "&P700");
    return menu;
}

wxMenu* window_menu() {
    auto* menu = new wxMenu;
    menu->Append(ids::new_window, "&New Window");
    menu->Append(ids::cascade, "&Cascade");
    menu->Append(ids::tile, "&Tile");
    menu->Append(ids::arrange_icons, "&Arrange Icons");
    return menu;
}

wxMenu* help_menu() {
    auto* menu = new wxMenu;
    menu->Append(ids::about, "&About Visual Zelmar...");
    return menu;
}

}  // namespace

// The menu bar for no document is shown first; the one with document menus waits in idle_menus_
// until update_menus trades them.
CMainFrame::CMainFrame(ShowApplication& app)
    : wxMDIParentFrame(nullptr, wxID_ANY, application_title, wxDefaultPosition, wxSize(1200, 800)), app_(app) {
    SetMenuBar(make_menus(false).release());
    idle_menus_ = make_menus(true);
    make_toolbar();
    make_status_bar();

    bar_window_ = new wxSashLayoutWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxNO_BORDER);
    bar_window_->SetOrientation(wxLAYOUT_VERTICAL);
    bar_window_->SetAlignment(wxLAYOUT_LEFT);
    // The bar's two callbacks redraw the active view or rebuild its lists, whichever view is
    // active when they run, and do nothing when none is.
    bar_ = new CShowDlgBar(bar_window_, {[this] {
                                             if (auto* view = active_view()) view->redraw();
                                         },
                                         [this] {
                                             if (auto* view = active_view()) view->rebuild_lists();
                                         }});
    // The bar's best width fixes the width of the left column; on_size lays it out beside the
    // client area.
    bar_window_->SetDefaultSize(wxSize(bar_->GetBestSize().x, 1000));
    bar_->enable_controls(false);  // no document yet

    Bind(wxEVT_MENU, &CMainFrame::on_command, this);
    // The recent-file ids get their own handler, which opens the file at that position in the
    // application's history.
    Bind(wxEVT_MENU, &CMainFrame::on_recent, this, wxID_FILE1, wxID_FILE1 + recent_files - 1);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::on_update, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::on_close, this);
    Bind(wxEVT_SIZE, &CMainFrame::on_size, this);
    Bind(wxEVT_IDLE, &CMainFrame::on_idle, this);
    frames_timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { follow_frames_total(); });
    frames_timer_.Start(frames_total_period_ms);
}

CMainFrame::~CMainFrame() {
    // Child frames still open (after a failed start-up the frame goes with
    // its views) are deleted after this frame's members: they no longer
    // report to it.
    for (CShowChildFrame* child : children_) child->Unbind(wxEVT_DESTROY, &CMainFrame::on_child_destroyed, this);
    app_.main_frame_gone();
}

// Removes the destroyed frame from children_ by comparing addresses, so that active_child, views
// and views_of never reach a deleted frame; Skip lets the event travel on.
void CMainFrame::on_child_destroyed(wxWindowDestroyEvent& event) {
    const wxObject* gone = event.GetEventObject();
    std::erase_if(children_, [&](const CShowChildFrame* child) { return static_cast<const wxObject*>(child) == gone; });
    event.Skip();
}

std::unique_ptr<wxMenuBar> CMainFrame::make_menus(bool document_open) {
    auto menus = std::make_unique<wxMenuBar>();
    menus->Append(file_menu(document_open), "&File");
    menus->Append(view_menu(document_open), "&View");
    if (document_open) {
        menus->Append(run_menu(), "&Run");
        menus->Append(statistics_menu(), "&Statistics");
        menus->Append(window_menu(), "&Window");
    }
    menus->Append(help_menu(), "&Help");
    // The menu bar for no document lacks the Run and Window menus, so each id is looked up before
    // it is enabled or disabled.
    for (const int id : ids::disabled_items)
        if (menus->FindItem(id) != nullptr) menus->Enable(id, false);
    for (const int id : arrangements)
        if (menus->FindItem(id) != nullptr) menus->Enable(id, can_arrange());
    return menus;
}

void CMainFrame::make_toolbar() {
    wxToolBar* tools = CreateToolBar(wxTB_FLAT | wxTB_HORIZONTAL | wxTB_DOCKABLE);
    const auto icon = [](const wxArtID& art) { return wxArtProvider::GetBitmapBundle(art, wxART_TOOLBAR); };
    tools->AddTool(ids::open, "Open", icon(wxART_FILE_OPEN), "Open");
    tools->AddSeparator();
    tools->AddTool(ids::first_frame, "First frame", icon(wxART_GOTO_FIRST), "First frame");
    tools->AddTool(ids::previous_frame, "Previous frame", icon(wxART_GO_BACK), "Previous frame");
    tools->AddTool(ids::start, "Start", icon(wxART_GO_FORWARD), "Start show");
    tools->AddTool(ids::stop, "Stop", icon(wxART_CROSS_MARK), "Stop show");
    tools->AddTool(ids::next_frame, "Next frame", icon(wxART_GOTO_LAST), "Next frame");
    tools->AddSeparator();
    tools->AddTool(ids::go_to_frame, "Go to frame", icon(wxART_FIND), "Set current frame");
    tools->Realize();
}

void CMainFrame::make_status_bar() {
    // Field 0 stretches and holds messages such as Ready; fields 1 to 3, at 50 pixels each, hold
    // the CAP, NUM and SCRL indicators that on_idle sets.
    CreateStatusBar(4);
    const int widths[] = {-1, 50, 50, 50};
    GetStatusBar()->SetStatusWidths(4, widths);
    SetStatusText("Ready");
}

void CMainFrame::SetFramesTotal(std::uint64_t frames) { bar_->SetFramesTotal(frames); }

// A calculation writes frames while nothing is played: "Frames total" shows
// the active view's count without waiting for playback.
void CMainFrame::follow_frames_total() {
    if (const CShowView* view = active_view()) SetFramesTotal(view->document().frame_count());
}

CShowView& CMainFrame::add_view(ShowDocument& document) {
    // Views after the first of a document are numbered in their titles: with one view of a.cfg
    // open, the next one is titled a.cfg:2.
    const int existing = views_of(document);
    wxString title = wxFileName(wxString::FromUTF8(document.path())).GetFullName();
    if (existing > 0) title += wxString::Format(":%d", existing + 1);
    // The first callback tells the child whether its view is the only one of its document; the
    // second asks the application to close that document.
    auto* child = new CShowChildFrame(
        this, title, document, *bar_,
        [this](CShowChildFrame& frame) { return views_of(frame.view()->document()) == 1; },
        [this](ShowDocument& doc) { app_.close_document(doc); });
    // The child enters children_ before update_menus runs, so opening the first view switches to
    // the document menus and enables the bar.
    children_.push_back(child);
    child->Bind(wxEVT_DESTROY, &CMainFrame::on_child_destroyed, this);
    update_menus();
    child->Show();
    child->Activate();
    return *child->view();
}

void CMainFrame::remove_views(const ShowDocument& document) {
    // The loop runs over a copy because deleting a child raises its destroy event, and that
    // handler erases the child from children_.
    const auto children = children_;
    for (auto* child : children)
        if (&child->view()->document() == &document) delete child;
    if (children_.empty()) bar_->refresh_types({});  // the list is the active view's
    update_menus();
}

std::vector<CShowView*> CMainFrame::views() const {
    std::vector<CShowView*> result;
    for (const auto* child : children_) result.push_back(child->view());
    return result;
}

int CMainFrame::views_of(const ShowDocument& document) const {
    return static_cast<int>(std::ranges::count_if(children_, [&](const CShowChildFrame* child) {
        return &child->view()->document() == &document;
    }));
}

CShowChildFrame* CMainFrame::active_child() const {
    // A frame that wxWidgets reports as active but that is not in children_ gives nullptr.
    const auto* active = GetActiveChild();
    for (auto* child : children_)
        if (child == active) return child;
    return nullptr;
}

CShowView* CMainFrame::active_view() const {
    const CShowChildFrame* child = active_child();
    return child != nullptr ? child->view() : nullptr;
}

// The caption names the document of the active view as its tab does
// ("VisualZelmar - a.cfg", "VisualZelmar - a.cfg:2" for its second view).
void CMainFrame::show_title() {
    wxString title = application_title;
    if (const CShowChildFrame* child = active_child()) title += " - " + child->GetTitle();
    // The caption is set only when it differs, so the idle handler, which calls this on every idle
    // event, does not reset it needlessly.
    if (GetTitle() != title) SetTitle(title);
}

void CMainFrame::update_menus() {
    const bool document_open = !children_.empty();
    bar_->enable_controls(document_open);
    // The bars are exchanged only when having a document open changes: the shown bar goes into
    // idle_menus_ and is reused at the next change.
    if (document_open != document_menus_) {
        wxMenuBar* shown = GetMenuBar();
        wxMenuBar* next = idle_menus_.release();
        SetMenuBar(next);
        idle_menus_.reset(shown);
        document_menus_ = document_open;
    }
    show_recent_files(*GetMenuBar());
    // Both bars get the current history, so the hidden one is up to date when it is swapped in.
    show_recent_files(*idle_menus_);
}

// The recent files stand in the File menu before its last separator.
void CMainFrame::show_recent_files(wxMenuBar& menus) {
    wxMenu* file = menus.GetMenu(0);
    for (int i = 0; i < recent_files; ++i)
        if (wxMenuItem* item = file->FindChildItem(wxID_FILE1 + i)) file->Destroy(item);
    const wxFileHistory& history = app_.recent_files();
    // Without a document the menu is Open, separator, Exit, which is 3 items, so the entries go at
    // 1, after Open. With a document it is 5 items and they go at 3, after Record AVI.
    std::size_t at = file->GetMenuItemCount() - 2;  // before the separator and Exit
    for (std::size_t i = 0; i < history.GetCount(); ++i)
        file->Insert(at++, wxID_FILE1 + static_cast<int>(i),
                     wxString::Format("&%zu %s", i + 1, history.GetHistoryFile(i)));
}

// Sends an id down the same path as a menu click, so recent-file ids reach on_recent and all
// others reach on_command.
void CMainFrame::run_command(int id) {
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(this);
    if (id >= wxID_FILE1 && id < wxID_FILE1 + recent_files) on_recent(event);
    else on_command(event);
}

void CMainFrame::on_command(wxCommandEvent& event) {
    const int id = event.GetId();
    // View commands are dropped when no view is active.
    if (is_view_command(id)) {
        if (auto* view = active_view()) view->command(id);
        return;
    }
    switch (id) {
    case ids::open: app_.open_dialog(); break;
    case ids::close:
        if (auto* view = active_view()) app_.close_document(view->document());
        break;
    case ids::exit: Close(); break;
    case ids::about: CAboutDlg(this).ShowModal(); break;
    // SendSizeEvent reruns on_size so that the side bar and the client area take up the space that
    // was freed or lost.
    case ids::toolbar: GetToolBar()->Show(!GetToolBar()->IsShown()); SendSizeEvent(); break;
    case ids::status_bar: GetStatusBar()->Show(!GetStatusBar()->IsShown()); SendSizeEvent(); break;
    case ids::new_window:
        if (auto* view = active_view()) add_view(view->document());
        break;
    case ids::cascade: Cascade(); break;
    case ids::tile: Tile(); break;
    case ids::arrange_icons: ArrangeIcons(); break;
    default: event.Skip(); break;
    }
}

void CMainFrame::on_recent(wxCommandEvent& event) {
    const std::size_t index = static_cast<std::size_t>(event.GetId() - wxID_FILE1);
    const wxFileHistory& history = app_.recent_files();
    if (index < history.GetCount()) app_.open(history.GetHistoryFile(index).utf8_string());
}

void CMainFrame::on_update(wxUpdateUIEvent& event) {
    const int id = event.GetId();
    // The order of these checks matters: items in ids::disabled_items stay disabled even if they
    // are also view commands.
    if (std::ranges::find(ids::disabled_items, id) != std::end(ids::disabled_items)) {
        event.Enable(false);
        return;
    }
    if (is_arrangement(id)) {
        event.Enable(can_arrange());
        return;
    }
    if (id == ids::toolbar) {
        event.Check(GetToolBar() != nullptr && GetToolBar()->IsShown());
        return;
    }
    if (id == ids::status_bar) {
        event.Check(GetStatusBar() != nullptr && GetStatusBar()->IsShown());
        return;
    }
    if (is_view_command(id) || id == ids::close || id == ids::new_window) {
        const CShowView* view = active_view();
        event.Enable(view != nullptr && view->enabled(id));
        // Frame Set and Record AVI are check items: their tick comes from the active view and is
        // cleared when there is none.
        if (id == ids::frame_set || id == ids::record_avi) event.Check(view != nullptr && view->checked(id));
        return;
    }
    event.Skip();
}

void CMainFrame::on_close(wxCloseEvent& event) {
    // A close that cannot be vetoed destroys the frame even when the application has not finished
    // shutting down.
    if (!app_.shut_down() && event.CanVeto()) {
        event.Veto();  // a document is closing: the exit follows it
        return;
    }
    Destroy();
}

// Places the side bar along the left and gives the rest of the client area to the child frames.
void CMainFrame::on_size(wxSizeEvent&) { wxLayoutAlgorithm().LayoutMDIFrame(this); }

// The caption and the status bar's lock indicators.
void CMainFrame::on_idle(wxIdleEvent& event) {
    show_title();
    const struct {
        int field;
        wxKeyCode key;
        const char* text;
    } indicators[] = {{1, WXK_CAPITAL, "CAP"}, {2, WXK_NUMLOCK, "NUM"}, {3, WXK_SCROLL, "SCRL"}};
    if (wxStatusBar* status = GetStatusBar(); status != nullptr && status->IsShown())
        for (const auto& indicator : indicators) {
            const wxString text = wxGetKeyState(indicator.key) ? indicator.text : "";
            // The text is set only when it changes, so idle events do not redraw the status bar
            // each time.
            if (status->GetStatusText(indicator.field) != text) status->SetStatusText(text, indicator.field);
        }
    event.Skip();
}
