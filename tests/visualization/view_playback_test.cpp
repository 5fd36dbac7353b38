// A view's playback without drawing: the timer's tick stops at a frame that
// stops playback as the dialog bar's checks say, though nothing is drawn
// (as for a view in a hidden tab). No GL context is made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempDir.h"
#include "visualization/support/Scenes.h"
#include "visualization/visualization.h"

namespace {

using namespace visualization_testing;

// 10 frames of two species; species 1 reaches its dock at frame 3 and
// collides at frame 6.
std::vector<TestFrame> flagged_frames() {
    std::vector<TestFrame> frames;
    for (int i = 0; i < 10; ++i) {
        const std::uint8_t flags = i == 3 ? trajectory::flag_contact : i == 6 ? trajectory::flag_collision : 0;
        frames.push_back({i * 10, {instance_at(0, 0, 0, 0), instance_at(1, 10.0 * i, 0, 0, flags)}});
    }
    return frames;
}

struct TickCase {
    const char* name;
    bool stop_on_dock;
    bool stop_on_contact;
    bool subst2;
    std::int64_t stopped_at;
};

TEST(ViewPlayback, TicksStopWhereTheChecksSayWithoutADraw) {
    const TickCase cases[] = {
        {"both stops", true, true, true, 3},
        {"contact only", false, true, true, 6},
        {"no stops", false, false, true, 9},
        {"flagged species hidden", true, true, false, 9},
    };
    testing_support::TempDir folder;
    const std::string path = folder.file("trajectory.bin");
    write_trajectory(path, flagged_frames());
    const std::vector<C3DObjectMovable> objects = {species_of(cube(10), {rgba(1, 0, 0)}),
                                                   species_of(cube(10), {rgba(0, 1, 0)})};
    SceneDescription scene;
    scene.box = SceneBox{-50, 50, -50, 50, -50, 50};
    for (const auto& object : objects) scene.species.push_back(SpeciesLook{&object, {}});
    scene.instances = 2;

    for (const auto& c : cases) {
        TrajectoryFrames frames(path, scene.instances);
        SceneView view(scene, frames, {});
        DisplaySwitches switches;
        switches.stop_on_dock = c.stop_on_dock;
        switches.stop_on_contact = c.stop_on_contact;
        switches.subst2 = c.subst2;
        view.playback().start();
        for (int i = 0; i < 20 && view.playback().playing(); ++i) view.tick(switches);
        EXPECT_FALSE(view.playback().playing()) << c.name;
        EXPECT_EQ(c.stopped_at, view.playback().frame()) << c.name;
    }
}

}  // namespace
