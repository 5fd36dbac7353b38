/*
 * Drives one surface run: parse the command line, read the spheres, then build the reduced
 * surface, the solvent-excluded surface, the analytical areas and the triangulation through the
 * SurfaceStages given. Each stage runs under a guard that turns running out of memory into a stage
 * failure. A failure with problems leads to a restart that enlarges the marked radii, frees the
 * state and begins again from the reduced surface. Every restart increments the one run_.attempt
 * counter, so max_attempts bounds the restarts of all three stages together. Surface files are
 * only staged during triangulation and are moved into place after the last report.
 */
#include "surface/Run.h"

#include <cstdio>
#include <exception>
#include <locale.h>
#include <new>

#include "surface/CommandLine.h"
#include "surface/Console.h"
#include "surface/Restart.h"
#include "surface/RunState.h"
#include "surface/input/SphereReader.h"
#include "surface/output/AreaFile.h"
#include "surface/output/SurfaceFiles.h"
#include "surface/triangulation/Volume.h"
#include "utils/File.h"

namespace velmesh {

namespace {

// The C locale for this thread while the run lasts.
class CLocaleScope {
public:
    // newlocale may fail and give a null locale; then the thread's locale is left as it was and
    // the destructor does nothing.
    CLocaleScope() : locale_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr))) {
        if (locale_ != static_cast<locale_t>(nullptr)) previous_ = uselocale(locale_);
    }
    // Copying is barred because two copies would restore and free the same locale twice.
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;
    // Restores the previous locale before freeing this one, since a locale must not be freed while
    // it is still the thread's current locale.
    ~CLocaleScope() {
        if (locale_ == static_cast<locale_t>(nullptr)) return;
        uselocale(previous_);
        freelocale(locale_);
    }

private:
    locale_t locale_;
    locale_t previous_ = static_cast<locale_t>(nullptr);
};

class Run {
public:
    // Holds references to args and stages, so a Run must not outlive them; run_velmesh builds it
    // as a temporary.
    Run(const std::vector<std::string>& args, SurfaceStages& stages) : args_(args), stages_(stages) {}

    void execute() {
        parse_command_line(run_, args_);
        // With no arguments or no input named, the banner still prints before the message, and the
        // run ends with status -1.
        if (args_.empty() || !run_.input_given) {
            print_banner(run_);
            print_out("VELMESH: No input stream specified\n");
            exit_run(-1);
        }
        print_banner(run_);
        apply_defaults(run_);
        read_spheres();
        print_out("INPUT  %s %d spheres %d collision only, radii %6.3f to %6.3f\n", run_.input_name.c_str(),
                  run_.sphere_count + run_.collision_only_count, run_.collision_only_count, run_.min_radius,
                  run_.max_radius);
        print_out("PARAM  Probe_radius %6.3f density %6.3f hdensity %6.3f\n", run_.probe_radius, run_.density,
                  run_.hdensity);
        check_one_cavity();
        reduced_surface_with_restarts();

        // any_output is fixed before the loop. The loop repeats only when triangulate_or_restart
        // asks for another attempt, and then the solvent-excluded surface and the area report are
        // rerun on the rebuilt reduced surface.
        const bool any_output = run_.do_area || run_.analytical_ses_wanted() || run_.triangulation_wanted();
        while (true) {
            if (any_output) solvent_excluded_surface_with_restarts();
            if (run_.do_area) report_analytical_areas();
            if (!run_.triangulation_wanted() || !triangulate_or_restart()) break;
        }
        if (run_.do_area && run_.triangulation_wanted()) report_numerical_volumes();
        // The surface files appear together, once the run has succeeded: a
        // run that fails leaves none of them (the unfinished ones go with
        // the run).
        install_surface_files(pending_files_);
        print_out("VELMESH terminated normally\n");
    }

private:
    void read_spheres() {
        FilePtr file;
        std::FILE* input = console().in;
        // "-" selects the console's input stream; any other path is opened, and FilePtr closes it
        // when the method returns.
        if (run_.input_path != "-") {
            file.reset(std::fopen(run_.input_path.c_str(), "r"));
            if (file == nullptr) {
                print_out("input file %s couldn't be open ... Bye\n", run_.input_path.c_str());
                exit_run(2);
            }
            input = file.get();
        }
        const int count = get_atom_no_num(run_, input, true);
        // A count below 1 ends the run with status 2.
        if (count < 1) {
            print_out("Too many or Too few points : %d\n", count);
            exit_run(2);
        }
    }

    void check_one_cavity() {
        if (!run_.one_cavity) return;
        // Every index outside 0 .. atom_count() - 1 is listed before the run ends with status 1,
        // so one run reports all the bad indices.
        bool bad = false;
        for (const int index : run_.one_cavity_atoms) {
            if (index >= 0 && index < run_.atom_count()) continue;
            print_out("Bad atom for one_cavity option %d (min:0, max:%d)\n", index, run_.atom_count());
            bad = true;
        }
        if (bad) exit_run(1);
    }

    // Runs a stage; one that runs out of memory has failed like one with
    // problems (the restart frees everything before it tries again) and
    // gives `failure` instead of its result.
    template <class Stage>
    int guarded(Stage&& stage, int failure) {
        // Only std::bad_alloc is caught here; any other exception leaves the stage and reaches
        // run_velmesh, which reports it with status 1.
        try {
            return stage();
        } catch (const std::bad_alloc&) {
            print_err("velmesh: not enough memory\n");
            // The flag stays set until the next stage resets it, so callers can still test it
            // after their loop over components.
            out_of_memory_ = true;
            return failure;
        }
    }

    // A stage out of memory with no attempt left to mend it: what was built
    // is incomplete, so the run cannot go on with it.
    void end_if_out_of_memory() {
        if (out_of_memory_) exit_run(1);
    }

    // The reduced surface; 0 is fatal.
    int reduced_surface() {
        out_of_memory_ = false;
        // Running out of memory gives -1, which is negative and so counts as a restartable failure
        // rather than the fatal 0; a positive result means success.
        const int result = guarded([&] { return stages_.reduced_surface(run_); }, -1);
        if (result == 0) {
            print_err("ERROR while computing the reduced surface, status = %d\n", run_.rs_failed);
            exit_run(1);
        }
        return result;
    }

    void reduced_surface_with_restarts() {
        int result = reduced_surface();
        // run_.attempt is shared with the later stages, so attempts used here leave fewer for
        // them. Each retry enlarges the marked radii before release_for_restart frees the state.
        while (result < 0 && run_.attempt < run_.max_attempts) {
            ++run_.attempt;
            enlarge_marked_radii(run_);
            print_out("Failed to compute reduced surface %d, try again %d\n", result, run_.attempt);
            release_for_restart(run_);
            result = reduced_surface();
        }
        // Still negative after the last attempt: go on with what exists.
        if (result < 0) end_if_out_of_memory();
    }

    int solvent_excluded_surface() {
        // The previous solvent-excluded surface is released first, so every pass starts from
        // nothing.
        release_ses(run_);
        out_of_memory_ = false;
        int problems = 0;
        for (RS_component& component : run_.rs_components) {
            // A component that runs out of memory counts as one problem, and the loop stops there,
            // leaving the later components without a surface.
            problems += guarded([&] { return stages_.solvent_excluded_surface(run_, component); }, 1);
            if (out_of_memory_) break;
        }
        if (problems != 0) print_out(" %d faces with problems\n", problems);
        return problems;
    }

    void solvent_excluded_surface_with_restarts() {
        int problems = solvent_excluded_surface();
        // With both restart flags off, problems are tolerated and only running out of memory ends
        // the run.
        if (!(run_.restart || run_.restart_on_triangulation)) {
            end_if_out_of_memory();
            return;
        }
        // Each retry rebuilds the reduced surface before the solvent-excluded one. If the first
        // stage has already used up the attempts, no retry happens.
        while (problems != 0 && run_.attempt < run_.max_attempts) {
            ++run_.attempt;
            enlarge_marked_radii(run_);
            print_out("Failed to compute level 0 surface, try again %d\n", run_.attempt);
            release_for_restart(run_);
            if (reduced_surface() < 0) end_if_out_of_memory();
            problems = solvent_excluded_surface();
        }
        // Problems left after the last attempt end the run with status 1.
        if (problems != 0) {
            print_out("    failed after %d attemps to compute the surface\n", run_.max_attempts);
            exit_run(1);
        }
    }

    void report_analytical_areas() {
        print_out("ANALYTICAL SURFACE AREA :\n");
        print_out("    Comp. probe_radius,   reent,    toric,   contact    SES       SAS\n");
        // analytical_areas fills in the per-component areas that the loop below prints.
        stages_.analytical_areas(run_);
        for (const SES_component& c : run_.ses_components)
            print_out("    %3d   %9.3f   %9.3f %9.3f %9.3f %9.3f %9.3f\n", c.number, c.probe_radius,
                      c.reentrant_area, c.toric_area, c.contact_area, c.ses_area, c.sas_area);
        // Runs on every pass of the loop in execute, so a later pass replaces the area file
        // written by an earlier one.
        if (run_.area_file_given) write_area_file(run_);
    }

    // Triangulates and writes every component; true when problems ask for
    // another attempt from the solvent-excluded surface on. Without a
    // restart to mend them (restarts off, or no attempt left) a mesh with
    // problems is written as it is, with a warning of what it lacks.
    bool triangulate_or_restart() {
        // Decided once, before any component is triangulated, so every component of this pass is
        // handled the same way.
        const bool restart_follows = restart_follows_triangulation(run_);
        int problems = 0;
        out_of_memory_ = false;
        for (SES_component& component : run_.ses_components) {
            const int failed = guarded([&] { return stages_.triangulate(run_, component); }, 1);
            problems += failed;
            // When no restart follows, running out of memory ends the run at once with status 1.
            if (out_of_memory_ && !restart_follows) end_if_out_of_memory();
            if (failed > 0 && !restart_follows)
                print_out("WARNING: the mesh of component %d has %d faces with problems and %ld open edges\n",
                          component.number, failed, run_.triangulation.open_edges);
            // Once a problem has been seen and a restart follows, later components are still
            // triangulated but are neither staged nor measured. For example, with three components
            // and problems in the second, only the first component's files are staged, and those
            // are discarded below.
            if (problems == 0 || !restart_follows) {
                if (run_.output_given)
                    if (auto files = prepare_surface_files(run_, run_.output_base, component, run_.no_header))
                        pending_files_.push_back(std::move(*files));
                compute_volume(run_.triangulation, component.numerical_ses_volume, component.numerical_ses_area);
            }
            // Each triangulation is released before the next component, so staging and measuring
            // must happen before this line.
            run_.triangulation.release();
            if (out_of_memory_) break;
        }
        if (problems <= 0 || !restart_follows) return false;
        // Clearing destroys the staged ReplacingFiles, which delete their temporaries and leave
        // the targets untouched.
        pending_files_.clear();
        print_out(" %d faces with PBR problems\n", problems);
        enlarge_marked_radii(run_);
        ++run_.attempt;
        print_out("Failed during triangulation, try again %d\n", run_.attempt);
        release_for_restart(run_);
        // The reduced surface is rebuilt here; returning true makes execute rerun the
        // solvent-excluded surface on it.
        if (reduced_surface() < 0) end_if_out_of_memory();
        return true;
    }

    void report_numerical_volumes() {
        print_out("NUMERICAL VOLUMES AND AREA\n");
        print_out("    Comp. probe_radius SES_volume SES_area)\n");
        double total = 0;
        for (const SES_component& c : run_.ses_components) {
            print_out("     %3d    %6.2f    %9.3f  %9.3f\n", c.number, c.probe_radius, c.numerical_ses_volume,
                      c.numerical_ses_area);
            total += c.numerical_ses_volume;
        }
        print_out("    Total ses_volume: %9.3f\n", total);
    }

    const std::vector<std::string>& args_;
    SurfaceStages& stages_;
    RunState run_;
    bool out_of_memory_ = false;  // the last stage run out of memory
    std::vector<PendingSurfaceFiles> pending_files_;  // written, not yet in place
};

}  // namespace

int run_velmesh(const std::vector<std::string>& args, SurfaceStages& stages) {
    // Declared outside the try, so the locale is restored however the run ends, including through
    // the caught exceptions.
    CLocaleScope c_locale;
    int status = 0;
    try {
        Run(args, stages).execute();
    } catch (const RunExit& exit) {
        status = exit.status;
    } catch (const std::bad_alloc&) {
        print_err("velmesh: not enough memory\n");
        status = 1;
    } catch (const std::exception& error) {
        print_err("velmesh: %s\n", error.what());
        status = 1;
    }
    // Both console streams are flushed so that all output is written before the caller sees the
    // status.
    std::fflush(console().out);
    std::fflush(console().err);
    return status;
}

// Runs with the default VelmeshStages.
int run_velmesh(const std::vector<std::string>& args) {
    VelmeshStages stages;
    return run_velmesh(args, stages);
}

}  // namespace velmesh
