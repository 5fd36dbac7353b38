// The viewer's document (showDoc.h). The file's name is what the log shows
// as the location of the document's lines.
#include "visualization/document/showDoc.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <system_error>
#include <utility>

#include "dynamics/PDcalc.h"
#include "dynamics/ProcessGlobals.h"
#include "dynamics/host/EngineHost.h"
#include "utils/Log.h"
#include "visualization/ShapeFile.h"
#include "visualization/document/ShowDocSeams.h"
#include "visualization/surfaces/vis_velmesh.h"

namespace {

namespace fs = std::filesystem;

// The caption of every question and message this document shows.
constexpr const char* caption = "Load file";

// Called, when set, at the prepare and shapes stages of each open; null leaves the open unchanged.
showdoc_detail::OpenHook open_hook = nullptr;

// The configuration's folder (with its trailing '/') and file name of
// `path` made absolute; an empty file name when the path names none.
struct PathParts {
    std::string folder;
    std::string file_name;
};

// With the working directory /home/u, "run/a.cfg" gives folder "/home/u/run/" and file name
// "a.cfg", while "run/" gives an empty file name. An empty path, a failing fs::absolute or a
// result without '/' gives nullopt.
std::optional<PathParts> split(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::error_code error;
    const fs::path absolute = fs::absolute(fs::path(path), error);
    if (error) return std::nullopt;
    const std::string text = absolute.string();
    const std::size_t slash = text.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    return PathParts{text.substr(0, slash + 1), text.substr(slash + 1)};
}

// Existence is tested by opening for reading, so a file that cannot be read counts as absent.
bool file_exists_for_reading(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

}  // namespace

void showdoc_detail::set_open_hook(OpenHook hook) { open_hook = hook; }

CShowDoc::CShowDoc(AskQuestion ask, WaitLoop wait) : ask_(std::move(ask)), wait_(std::move(wait)) {
    if (!wait_) wait_ = sleeping_wait;
}

// Stops and waits for any calculation first, then frees the thread before the frames and the
// engine it works on.
CShowDoc::~CShowDoc() {
    OnCloseDocument();
    calc_thread_.reset();
    frames_.reset();
    engine_.reset();
}

// Nothing is ever saved: false for every path.
bool CShowDoc::OnSaveDocument(const std::string&) const { return false; }

bool CShowDoc::calculating() const { return calc_thread_ && !calc_thread_->finished(); }

void CShowDoc::say(const std::string& message) { ask(message, QuestionButtons::ok, Answer::ok); }

Answer CShowDoc::ask(const std::string& message, QuestionButtons buttons, Answer default_answer) {
    // Without anyone to ask, the default button answers.
    if (!ask_) return default_answer;
    return ask_(Question{message, caption, buttons, default_answer});
}

bool CShowDoc::OnOpenDocument(const std::string& path) {
    // Once only, and never while a close waits (the wait loop dispatches
    // the window's events, an open among them).
    if (opened_ || closing_) return false;
    // opened_ is set before opening, so a failed open is not tried again on this document.
    opened_ = true;
    return open(path);
}

// The steps run in order, each needing the one before: the engine prepared, display settings read,
// shapes read, then a calculation chosen. loaded_ is set only when every step succeeds; an
// exception of any kind becomes a log line and a message, and the open fails.
bool CShowDoc::open(const std::string& path) {
    const std::optional<PathParts> parts = split(path);
    // A folder that cannot be entered fails the open before the file name is checked; a failed
    // split skips the change and fails below.
    if (parts && !change_to_folder(parts->folder)) return false;
    if (!parts || parts->file_name.empty()) {
        say("Incorrect file name!");
        return false;
    }
    try {
        if (!prepare_engine(parts->file_name)) return false;
        if (!read_display_settings()) return false;
        read_shapes();
        if (!choose_calculation()) return false;
    } catch (const char* text) {
        CLog::Print(__FILE__, __LINE__, CLog::c_sErrorPrefix, "exception: %s", text);
        say("Error loading configuration!");
        return false;
    } catch (const std::string& text) {
        CLog::Print(__FILE__, __LINE__, CLog::c_sErrorPrefix, "exception: %s", text.c_str());
        say("Error loading configuration!");
        return false;
    } catch (const std::bad_alloc&) {
        LOG_ERROR("not enough memory");
        say("Not enough memory!");
        return false;
    } catch (const std::exception& e) {
        // Its own text is kept: it is all there is to tell what happened.
        LOG_ERROR("exception: %s", e.what());
        say("Exception encountered!");
        return false;
    } catch (...) {
        LOG_ERROR("exception: exception");
        say("Exception encountered!");
        return false;
    }
    loaded_ = true;
    return true;
}

bool CShowDoc::change_to_folder(const std::string& folder) {
    // folder_ is recorded even when the change of directory fails.
    folder_ = folder;
    std::error_code error;
    fs::current_path(folder, error);
    if (!error) return true;
    say("Unable to change directory!");
    return false;
}

bool CShowDoc::prepare_engine(const std::string& file_name) {
    engine_ = std::make_unique<PDcalc>();
    // Its files stay beside the configuration while other documents change
    // the working directory.
    engine_->anchor_folders = true;
    // The viewer's own handler of the interrupt and terminate signals stays.
    engine_->host_handles_signals = true;
    set_display_hooks(*engine_);
    if (open_hook != nullptr) open_hook(*engine_, showdoc_detail::OpenStage::prepare);
    if (engine_->prepare(file_name)) return true;
    say("Unable to load configuration!");
    return false;
}

bool CShowDoc::read_display_settings() {
    Section& root = *engine_->config;
    const std::optional<std::string> trajectory = engine_->trajectory_path();
    if (!trajectory) {
        say("Visualization is not configured for this configuration!");
        return false;
    }
    trajectory_path_ = *trajectory;
    // For example, 10 instances give 10 × 101 + 8 = 1018.
    frame_size_ = static_cast<std::int64_t>(engine_->prots_n) * 101 + 8;

    SceneBox& box = scene_.box;
    root.GetDouble(box.xmin, "Visualisation.Scene.xmin");
    root.GetDouble(box.xmax, "Visualisation.Scene.xmax");
    root.GetDouble(box.ymin, "Visualisation.Scene.ymin");
    root.GetDouble(box.ymax, "Visualisation.Scene.ymax");
    root.GetDouble(box.zmin, "Visualisation.Scene.zmin");
    root.GetDouble(box.zmax, "Visualisation.Scene.zmax");

    // A negative count means the section is missing; it is taken as no types.
    int types = root.GetSecNum("Visualisation.types");
    if (types < 0) {
        LOG_WARNING("the configuration has no section Visualisation.types: the species have no shapes to show");
        types = 0;
    }
    // Only the number of types is fixed here; read_shapes fills in their names.
    type_names_.assign(static_cast<std::size_t>(types), std::string());

    const std::vector<PROT_CLASS>& species = engine_->model.species;
    // One object per species, each with one empty mesh per type, so objects_[s].shapes[t] exists
    // for every pair read_shapes visits, species without a section included.
    objects_.assign(species.size(), C3DObjectMovable{});
    for (std::size_t s = 0; s < species.size(); ++s) {
        C3DObject& object = objects_[s];
        object.shapes.assign(type_names_.size(), Mesh{});
        if (species[s].section == nullptr) continue;
        species[s].section->GetDouble(object.pot_m, "pot_m");
        read_colours(object, *species[s].section);
    }
    return true;
}

// "color" first when given, then each entry of "colors"; one buffer for all,
// so an entry with fewer than four numbers keeps the rest from the entry
// before.
void CShowDoc::read_colours(C3DObject& object, Section& section) {
    Rgba colour;
    if (section.GetDoubles(colour.c, 4, "color") != 0) object.colors.push_back(colour);
    const int entries = section.GetSecNum("colors");
    for (int i = 0; i < entries; ++i) {
        const Section* entry = section.GetSection("colors", i);
        if (entry != nullptr && entry->GetDoubles(colour.c, 4, "") != 0) object.colors.push_back(colour);
    }
}

void CShowDoc::read_shapes() {
    if (open_hook != nullptr) open_hook(*engine_, showdoc_detail::OpenStage::shapes);
    Section& root = *engine_->config;
    std::vector<PROT_CLASS>& species = engine_->model.species;
    for (std::size_t t = 0; t < type_names_.size(); ++t) {
        // A type whose section or name is missing keeps an empty name, and no species gets a shape
        // for it.
        const Section* type = root.GetSection("Visualisation.types", static_cast<int>(t));
        const char* name = type != nullptr ? type->GetName("", -1) : nullptr;
        type_names_[t] = name != nullptr ? name : "";
        for (std::size_t s = 0; s < species.size(); ++s) {
            // Logged for every pair, also for those skipped just below.
            LOG_MESSAGE("Generating %s shapes for %s visualization...", species[s].name.c_str(),
                        type_names_[t].c_str());
            if (species[s].section == nullptr || type_names_[t].empty()) continue;
            const char* file = species[s].section->GetString(type_names_[t].c_str());
            if (file == nullptr) continue;
            // The shape file's name is joined to vis_folder by plain concatenation.
            objects_[s].shapes[t] = read_shape_file(engine_->vis_folder + file);
        }
    }

    scene_.instances = static_cast<std::size_t>(engine_->prots_n);
    scene_.species.clear();
    for (std::size_t s = 0; s < species.size(); ++s) {
        SpeciesLook look{&objects_[s], std::nullopt};
        const PROT_CLASS& grid = species[s];
        // For example, pot_n 4 needs 64 values; a grid of any other size, or pot_n 0, leaves the
        // species without a potential view.
        const auto cells = static_cast<std::size_t>(grid.pot_n) * grid.pot_n * grid.pot_n;
        if (grid.pot_n > 0 && grid.pot.size() == cells)
            look.potential = PotentialGridView{grid.pot_n, engine_->h * 1e10, grid.pot};
        scene_.species.push_back(look);
    }
}

bool CShowDoc::choose_calculation() {
    // Frames are made on every open, whether a calculation starts or not, so the view always has a
    // source.
    frames_ = std::make_unique<DocumentFrames>(trajectory_path_, static_cast<std::size_t>(engine_->prots_n));
    if (file_exists_for_reading(trajectory_path_)) {
        // Cancel fails the open, Yes starts a new calculation, and No, also the answer when nobody
        // is asked, shows the existing file.
        const Answer answer = ask("Already calculated trajectory found!\r\n\r\nDo you wish to start new calculation?",
                                  QuestionButtons::yes_no_cancel, Answer::no);
        if (answer == Answer::cancel) return false;
        if (answer == Answer::yes) start_calculation();
        return true;
    }
    // Only Yes, the default, keeps the open going, by starting a calculation; any other answer
    // fails the open.
    const Answer answer = ask("No trajectory found!\r\n\r\nStart calculation?", QuestionButtons::yes_no, Answer::yes);
    if (answer != Answer::yes) return false;
    start_calculation();
    return true;
}

void CShowDoc::start_calculation() {
    // Set before the thread starts, so it holds for the whole calculation.
    delayed_ctrl_c_processing = true;
    engine_->experiment_count = 1;
    // The old file's frames are not shown once the calculation is started.
    frames_->follow(engine_->trajectory_generation);
    calc_thread_ = std::make_unique<engine_host::CalculationThread>(*engine_);
}

void CShowDoc::OnCloseDocument() {
    // A close that comes while one waits (dispatched by the wait loop)
    // leaves the waiting one to finish.
    if (closing_ || !calc_thread_) return;
    closing_ = true;
    // The stop is only requested; wait_ then runs until the thread reports itself finished, and
    // may dispatch other window events meanwhile, whose closes and opens closing_ turns away.
    calc_thread_->request_stop();
    engine_host::CalculationThread& thread = *calc_thread_;
    wait_([&thread] { return thread.finished(); });
    calc_thread_.reset();
    // Cleared only after the thread is gone, so a close dispatched during the wait finds closing_
    // set and returns.
    closing_ = false;
}
