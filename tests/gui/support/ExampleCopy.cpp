/*
 * Copies the protease example into a folder and edits its configuration text with regular
 * expressions so that it loads quickly. The edited text is written back over the copied file. A
 * generated trajectory is then written into the copy's out folder, and the configuration's path is
 * returned.
 */
#include "gui/support/ExampleCopy.h"

#include <fstream>
#include <regex>
#include <vector>

#include "support/TempDir.h"
#include "visualization/support/Scenes.h"

namespace gui_testing {

namespace fs = std::filesystem;
using visualization_testing::TestFrame;

std::string example_copy(const fs::path& folder, bool with_surfaces) {
    fs::copy(ZELMAR_EXAMPLES "/protease", folder, fs::copy_options::recursive);
    fs::create_directories(folder / "out");
    const std::string config = (folder / "protease.cfg").string();
    std::string text = testing_support::read_file(config);
    // The word boundaries keep a value such as N = 8000 from matching.
    text = std::regex_replace(text, std::regex(R"(\bN = 800\b)"), "N = 20");  // the potential's sweeps
    if (with_surfaces)
        text = std::regex_replace(text, std::regex(R"(bin_folder = "[^"]*")"),
                                  "bin_folder = \"" + fs::path(VELMESH_PROGRAM).parent_path().string() + "/\"");
    else
        text = std::regex_replace(text, std::regex(R"(\n\s*velmesh = [^\n]*)"), "");
    std::ofstream(config, std::ios::trunc) << text;

    std::vector<TestFrame> frames;
    for (int f = 0; f < example_frames; ++f) {
        TestFrame frame;
        frame.step = 100 * f;
        // There are 32 instances on an 8 by 4 grid: x runs from -80 to 60 in steps of 20 and y
        // from -60 to 60 in steps of 40, while z rises by 2 per frame; the first eight are species
        // 0.
        for (int i = 0; i < 32; ++i) {
            const bool protease = i < 8;
            const std::uint8_t flags = (f == dock_frame && i == 0) ? trajectory::flag_contact : 0;
            frame.instances.push_back(visualization_testing::instance_at(
                protease ? 0 : 1, -80.0 + 20.0 * (i % 8), -60.0 + 40.0 * (i / 8), 2.0 * f, flags));
        }
        frames.push_back(frame);
    }
    visualization_testing::write_trajectory((folder / "out/trajectory.bin").string(), frames);
    return config;
}

}  // namespace gui_testing
