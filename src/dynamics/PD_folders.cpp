// The output files' folders, made before anything is written into them,
// and their names: patterns from the configuration filled per experiment and
// placed in a folder.
#include <filesystem>
#include <string>
#include <system_error>

#include "dynamics/PDcalc.h"
#include "dynamics/output/FileNamePattern.h"
#include "dynamics/output/OutputPattern.h"
#include "utils/Log.h"
#include "utils/platform/Paths.h"
#include "utils/platform/Process.h"

namespace {

const char* section_name(const Section* section) {
    const char* name = section != nullptr ? section->GetName("", -1) : nullptr;
    return name != nullptr ? name : "";
}

// Makes `folder` with its parents unless it is a folder already; false
// after an error naming it and the setting it comes from.
bool make_folder(const std::string& folder, const char* key) {
    namespace fs = std::filesystem;
    if (folder.empty()) return true;  // a prefix in the working directory
    std::error_code error;
    if (fs::is_directory(folder, error)) return true;
    const bool made = fs::create_directories(folder, error);
    if (!error && fs::is_directory(folder, error)) {
        // Another process of the job may have made it in the meantime.
        if (made) LOG_MESSAGE("made folder %s (%s)", folder.c_str(), key);
        return true;
    }
    if (!error) error = std::make_error_code(std::errc::not_a_directory);
    LOG_ERROR("cannot make folder %s (%s): %s", folder.c_str(), key, error.message().c_str());
    return false;
}

}  // namespace

bool PDcalc::make_output_folders() const {
    return make_folder(platform::folder_part(out_folder), "Files.out_folder") &&
           make_folder(platform::folder_part(runtime_folder), "Files.runtime_folder") &&
           make_folder(platform::folder_part(vis_folder), "Files.vis_folder");
}

std::optional<std::string> PDcalc::make_filename(std::string_view pattern,
                                                 std::optional<std::string_view> folder) const {
    const file_names::PatternValues values{experiment_index, file_names::time_text(file_names::now()),
                                           platform::process_id()};
    file_names::Filled name = file_names::fill_pattern(pattern, values);
    if (!name.text) {
        LOG_ERROR("%s", name.error.c_str());
        return std::nullopt;
    }
    return std::string(folder.value_or(runtime_folder)) + *name.text;
}

std::optional<std::string> PDcalc::make_prot_filename(const PROT_CLASS& species, const char* key,
                                                      std::optional<std::string_view> default_format,
                                                      std::optional<std::string_view> folder) const {
    const auto pattern = output_pattern(species.section, key, default_format, species.name);
    if (!pattern) return std::nullopt;
    return make_filename(*pattern, folder);
}

std::optional<std::string> PDcalc::make_reaction_filename(const REACTION& reaction, const char* key,
                                                          std::optional<std::string_view> default_format,
                                                          std::optional<std::string_view> folder) const {
    const auto pattern = output_pattern(reaction.section, key, default_format, section_name(reaction.section));
    if (!pattern) return std::nullopt;
    return make_filename(*pattern, folder);
}
