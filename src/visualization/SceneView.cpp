/*
 * Drives one view's frames. tick advances playback and applies a stopping frame even when the view
 * is not drawn. draw sends the picture either to an off-screen movie target at the recording's
 * size, which is then shown in the window, or straight to the window. use_target tracks where the
 * last draw went and, on a switch, marks the view not ready, so that paint sets the renderer and
 * camera up again before drawing.
 */
#include "visualization/SceneView.h"

#include <GL/gl.h>

#include <optional>
#include <utility>

#include "visualization/FramePlan.h"
#include "visualization/GlError.h"
#include "visualization/MovieTarget.h"

namespace {

// Playback counts the view's frames unless told otherwise.
Playback::Callbacks counting(Playback::Callbacks callbacks, FrameSource& frames) {
    // The lambda holds a reference to `frames`, so each call gives the current count rather than
    // the count at construction.
    if (!callbacks.frame_count) callbacks.frame_count = [&frames] { return frames.frame_count(); };
    return callbacks;
}

}  // namespace

SceneView::SceneView(const SceneDescription& scene, FrameSource& frames, Playback::Callbacks callbacks,
                     RecordingMessage message)
    : scene_(scene),
      frames_(frames),
      playback_(counting(std::move(callbacks), frames)),
      recorder_(std::move(message)) {}

void SceneView::set_type(std::size_t type) {
    type_ = type;
    // Before the first paint there are no lists to rebuild; paint's set-up uses type_ then.
    if (ready_) renderer_.build_display_lists(scene_, type_);
}

bool SceneView::start_recording(const std::string& path, movie::CodecChooser& chooser, int client_width,
                                int client_height) {
    if (recording()) return true;
    // Forgetting the last appended frame makes the first draw of the new recording append, even
    // when the same trajectory frame is still shown.
    movie_frames_.forget();
    return recorder_.start(path, chooser, client_width, client_height);
}

void SceneView::stop_recording() { recorder_.stop(); }

void SceneView::tick(const DisplaySwitches& switches) {
    playback_.tick();
    if (!playback_.playing()) return;
    if (frames_.read(static_cast<std::uint64_t>(playback_.frame()), frame_) &&
        plan_frame(scene_, frame_, switches).stop_playback)
        playback_.stop();
}

void SceneView::draw(int width, int height, const DisplaySwitches& switches) {
    if (recorder_.recording() && recorder_.keeps_client_size(width, height)) {
        std::optional<MovieTarget> target;
        try {
            // Making the off-screen target can throw GlError; the recording is then abandoned and
            // this draw falls through to the window as usual.
            target.emplace(recorder_.frame_size());
        } catch (const GlError& error) {
            recorder_.abandon(error.what());
        }
        if (target) {
            draw_for_movie(*target, switches);
            target->show(width, height);
            return;
        }
    }
    // Each draw to the window drops the memory of the last appended frame.
    movie_frames_.forget();
    use_target(false);
    paint(width, height, switches);
}

void SceneView::draw_for_movie(const MovieTarget& target, const DisplaySwitches& switches) {
    use_target(true);
    const movie::FrameSize size = recorder_.frame_size();
    paint(size.width, size.height, switches);
    const std::int64_t shown = playback_.frame();
    // A frame is appended only when it differs from the one appended last, and is remembered only
    // when the append succeeds, so a failed append is tried again on the next draw.
    if (movie_frames_.due(shown) && recorder_.append(target.read())) movie_frames_.appended(shown);
}

void SceneView::use_target(bool movie) {
    if (movie == drawn_for_movie_) return;
    drawn_for_movie_ = movie;
    target_changed();
}

void SceneView::paint(int width, int height, const DisplaySwitches& switches) {
    playback_.show_position();
    if (!ready_) {
        scene_size_ = scene_.box.size();
        camera_.reset(scene_.box);
        renderer_.set_up(scene_, type_);
        ready_ = true;
    }
    renderer_.set_camera(width, height, camera_.projection(width, height, scene_size_, switches.fly_mode));

    const trajectory::Frame* shown = nullptr;
    // With no frames, or a failed read, `shown` stays null and the renderer draws with no frame;
    // frame_step_ then keeps the step of the last frame read.
    if (frames_.frame_count() > 0 && frames_.read(static_cast<std::uint64_t>(playback_.frame()), frame_)) {
        frame_step_ = frame_.step;
        shown = &frame_;
    }
    if (renderer_.draw(scene_, shown, switches).stop_playback) playback_.stop();
    glFlush();
}
