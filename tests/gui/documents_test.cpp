// Two documents open at once, each in its own tab of the main frame: what
// the shared dialog bar, the frames sliders, playback and the main frame's
// title do for the view that is shown and for the one that is hidden.
#include <gtest/gtest.h>

#include <wx/choice.h>

#include <string>
#include <vector>

#include "gui/CConsoleLog.h"
#include "gui/CFramesDlg.h"
#include "gui/CShowDlgBar.h"
#include "gui/CShowView.h"
#include "gui/Ids.h"
#include "gui/support/AppFixture.h"

namespace {

using namespace gui_testing;

// "a.cfg" with two visualisation types and a dock at frame 30 of 60, then
// "b.cfg" with one type and 10 frames; b's view is active.
class TwoDocuments : public AppFixture {
protected:
    void SetUp() override {
        specs["a.cfg"].types = {"surface", "cells"};
        specs["a.cfg"].frames = moving_frames(60, 30);
        specs["b.cfg"].types = {"cells"};
        specs["b.cfg"].frames = moving_frames(10);
        start();
        ASSERT_NE(nullptr, open("a.cfg"));
        a = frame().active_view();
        ASSERT_NE(nullptr, open("b.cfg"));
        b = frame().active_view();
        ASSERT_NE(a, b);
        ASSERT_TRUE(pump_until([&] { return b->IsShownOnScreen() && b->GetClientSize().x > 50; }));
        pump();
    }

    // Shows the tab of `view`, as a click on it would.
    void activate(CShowView& view) {
        static_cast<wxMDIChildFrame*>(view.GetParent())->Activate();
        pump();
    }

    // Chooses entry `index` of the "Display" list, as a click would.
    void choose_type(int index) {
        wxChoice* types = frame().dialog_bar().types();
        types->SetSelection(index);
        wxCommandEvent chosen(wxEVT_CHOICE, types->GetId());
        chosen.SetEventObject(types);
        chosen.SetInt(index);
        types->ProcessWindowEvent(chosen);
        pump();
    }

    std::vector<std::string> listed_types() const {
        const wxChoice* types = frame().dialog_bar().types();
        std::vector<std::string> names;
        for (unsigned i = 0; i < types->GetCount(); ++i) names.push_back(types->GetString(i).utf8_string());
        return names;
    }

    // Whether the centre of `view`'s picture shows the red cube of species 0.
    static bool centre_is_red(CShowView& view) {
        const Image picture = view.capture();
        if (picture.width <= 0) return false;
        const auto centre = picture.at(picture.width / 2, picture.height / 2);
        return centre[0] > 100 && centre[1] < 60 && centre[2] < 60;
    }

    static bool playing(CShowView& view) { return view.scene_view().playback().playing(); }
    static std::int64_t frame_of(CShowView& view) { return view.scene_view().playback().frame(); }

    CShowView* a = nullptr;
    CShowView* b = nullptr;
};

TEST_F(TwoDocuments, HiddenViewStopsAtTheFirstDockFrame) {
    ASSERT_FALSE(a->IsShownOnScreen());
    a->command(ids::start);
    ASSERT_TRUE(pump_until([&] { return !playing(*a); }, std::chrono::seconds(5)));
    EXPECT_EQ(30, frame_of(*a));
}

// a plays in its hidden tab while b is shown: the list keeps b's one type,
// and choosing from it leaves b drawn. Each view finds its own types, with
// the one it shows selected, when its tab comes back.
TEST_F(TwoDocuments, DisplayListHoldsTheActiveViewsTypes) {
    const std::vector<std::string> a_types = {"surface", "cells"};
    const std::vector<std::string> b_types = {"cells"};
    EXPECT_EQ(b_types, listed_types());
    b->command(ids::reset_camera);
    ASSERT_TRUE(centre_is_red(*b));

    a->command(ids::start);
    ASSERT_TRUE(pump_until([&] { return !playing(*a); }, std::chrono::seconds(5)));
    a->redraw();
    EXPECT_EQ(b_types, listed_types());
    choose_type(static_cast<int>(frame().dialog_bar().types()->GetCount()) - 1);
    EXPECT_EQ(0u, b->shown_type());
    EXPECT_TRUE(centre_is_red(*b));

    activate(*a);
    EXPECT_EQ(a_types, listed_types());
    EXPECT_EQ(0, frame().dialog_bar().types()->GetSelection());
    choose_type(1);
    EXPECT_EQ(1u, a->shown_type());
    activate(*b);
    EXPECT_EQ(b_types, listed_types());
    EXPECT_EQ(0, frame().dialog_bar().types()->GetSelection());
    activate(*a);
    EXPECT_EQ(a_types, listed_types());
    EXPECT_EQ(1, frame().dialog_bar().types()->GetSelection());

    // Without a view the list is empty.
    while (!app->documents().empty()) app->close_document(*app->documents().back());
    EXPECT_TRUE(listed_types().empty());
}

// "Frames total" is the shown view's count: a view playing in its hidden tab
// does not write its own there, and a tab coming to the front brings its count.
TEST_F(TwoDocuments, FramesTotalIsTheShownViewsCount) {
    const wxString b_total = frame().dialog_bar().frames_total();
    EXPECT_EQ("10", b_total);
    a->command(ids::start);
    ASSERT_TRUE(pump_until([&] { return !playing(*a); }, std::chrono::seconds(5)));
    EXPECT_EQ(b_total, frame().dialog_bar().frames_total());
    activate(*a);
    EXPECT_EQ("60", frame().dialog_bar().frames_total());
    activate(*b);
    EXPECT_EQ("10", frame().dialog_bar().frames_total());
}

// Each view's frames slider is shown with its view only; one hidden by
// Frame Set stays hidden when its tab comes back, until Frame Set again.
TEST_F(TwoDocuments, OnlyTheShownViewShowsItsFramesSlider) {
    EXPECT_FALSE(a->frames_dialog()->IsShown());
    EXPECT_TRUE(b->frames_dialog()->IsShown());

    activate(*a);
    EXPECT_TRUE(a->frames_dialog()->IsShown());
    EXPECT_FALSE(b->frames_dialog()->IsShown());
    frame().run_command(ids::frame_set);
    EXPECT_FALSE(a->frames_dialog()->IsShown());

    activate(*b);
    EXPECT_TRUE(b->frames_dialog()->IsShown());
    EXPECT_TRUE(b->checked(ids::frame_set));
    activate(*a);
    EXPECT_FALSE(a->frames_dialog()->IsShown());
    EXPECT_FALSE(b->frames_dialog()->IsShown());
    EXPECT_FALSE(a->checked(ids::frame_set));
    frame().run_command(ids::frame_set);
    EXPECT_TRUE(a->frames_dialog()->IsShown());

    // The log window's tab hides both.
    app->log_window()->Activate();
    pump();
    EXPECT_FALSE(a->frames_dialog()->IsShown());
    EXPECT_FALSE(b->frames_dialog()->IsShown());
}

// The main frame's title names the document of the active view.
TEST_F(TwoDocuments, TitleNamesTheActiveDocument) {
    EXPECT_EQ("VisualZelmar - b.cfg", frame().GetTitle().utf8_string());
    activate(*a);
    EXPECT_EQ("VisualZelmar - a.cfg", frame().GetTitle().utf8_string());
    frame().run_command(ids::new_window);
    pump();
    EXPECT_EQ("VisualZelmar - a.cfg:2", frame().GetTitle().utf8_string());
    app->log_window()->Activate();
    pump();
    EXPECT_EQ("VisualZelmar", frame().GetTitle().utf8_string());
    while (!app->documents().empty()) app->close_document(*app->documents().back());
    pump();
    EXPECT_EQ("VisualZelmar", frame().GetTitle().utf8_string());
}

}  // namespace
