/*
 * Runs the ShowApplication under test with a document opener. The opener installed by try_start
 * logs each requested path in `opened` and returns null for paths in `refused`. Any other path
 * gets a TestDocument built from its registered spec, or from ten moving frames. Every start stops
 * any running application first, and each start and stop ends with a pump.
 */
#include "gui/support/AppFixture.h"

namespace gui_testing {

AppFixture::AppFixture() = default;

AppFixture::~AppFixture() { stop(); }

void AppFixture::start(const std::vector<std::string>& arguments, DocumentOpener opener) {
    stop();
    if (opener) {
        app = std::make_unique<ShowApplication>(std::move(opener));
        ASSERT_TRUE(app->start(arguments));
        pump();
        return;
    }
    ASSERT_TRUE(try_start(arguments));
}

bool AppFixture::try_start(const std::vector<std::string>& arguments) {
    stop();
    app = std::make_unique<ShowApplication>([this](const std::string& path) -> std::unique_ptr<ShowDocument> {
        opened.push_back(path);
        if (refused.contains(path)) return nullptr;
        TestDocumentSpec spec;
        if (const auto found = specs.find(path); found != specs.end()) spec = found->second;
        else spec.frames = moving_frames(10);
        spec.path = path;
        spec.closed = &closed;
        // Numbered by the open count (trajectory.1.bin, then trajectory.2.bin), so no two opens
        // share a file, even two opens of one path.
        const std::string trajectory = folders.work().file("trajectory." + std::to_string(opened.size()) + ".bin");
        return std::make_unique<TestDocument>(std::move(spec), trajectory);
    });
    const bool started = app->start(arguments);
    pump();
    return started;
}

void AppFixture::stop() {
    if (!app) return;
    app.reset();
    pump();
}

TestDocument* AppFixture::open(const std::string& path) { return dynamic_cast<TestDocument*>(app->open(path)); }

}  // namespace gui_testing
