#pragma once
// The example of examples/protease copied into a folder so that it opens
// quickly in the viewer: few relaxation sweeps of the potential, no velmesh
// surface (unless asked for), and a trajectory written for it in its out/: `example_frames`
// frames of its 32 instances, the first protease's dock point in contact at
// frame `dock_frame`.
#include <filesystem>
#include <string>

namespace gui_testing {

constexpr int example_frames = 12;
constexpr int dock_frame = 5;

// The copy's configuration file. `with_surfaces` keeps the velmesh surfaces,
// made by the velmesh of this build at every open.
std::string example_copy(const std::filesystem::path& folder, bool with_surfaces = false);

}  // namespace gui_testing
