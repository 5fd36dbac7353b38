// Two documents open at once, each in its own tab of the main frame: what
// the shared dialog bar, the frames sliders, playback and the main frame's
// title do for the view that is shown and for the one that is hidden.
#include <gtest/gtest.h>

#include <wx/choice.h>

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

}  // namespace
