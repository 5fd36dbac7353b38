/*
 * Writes a component's triangulated surface as a face file and a vertex file and installs the two
 * as a pair. prepare_surface_files writes both to ReplacingFile temporaries and finishes them,
 * leaving the targets untouched. install_surface_files later moves each pair into place and syncs
 * the folders, removing a pair's targets when either of its files fails. write_surface_files does
 * both steps for one component.
 */
#include "surface/output/SurfaceFiles.h"

#include <algorithm>
#include <cstdio>

#include "surface/Console.h"
#include "surface/output/ReplacingFile.h"

namespace velmesh {

namespace {

std::string file_name(const std::string& base, int component_number, const char* extension) {
    // Component 0 gets the bare base name and the others get a suffix: base "mol", component 2 and
    // ".face" give "mol_2.face".
    if (component_number == 0) return base + extension;
    return base + "_" + std::to_string(component_number) + extension;
}

void write_faces(std::FILE* out, const RunState& run, bool no_header) {
    const TriangulationTables& tables = run.triangulation;
    if (!no_header) {
        std::fprintf(out, "# VELMESH solvent excluded surface faces for %s\n", run.input_path.c_str());
        std::fprintf(out, "#faces  #sphere density probe_r\n");
        std::fprintf(out, "%7d %7d %5.2f %5.2f\n", tables.face_count(), run.atom_count(), run.density,
                     run.probe_radius);
    }
    // Faces are stored in blocks, and index counts across blocks, so face_type gets each face's
    // position in the whole table.
    int index = 0;
    for (int b = 0; b < tables.faces.block_count(); ++b) {
        const MeshFace* faces = tables.faces.block(b);
        const int count = tables.faces.block_size(b);
        for (int f = 0; f < count; ++f, ++index) {
            const MeshFace& face = faces[f];
            // Vertex indices and face numbers are written counting from 1.
            std::fprintf(out, "%6d %6d %6d %2d %6d\n", face.vertices[0] + 1, face.vertices[1] + 1,
                         face.vertices[2] + 1, tables.face_type(index), face.face + 1);
        }
    }
}

void write_vertices(std::FILE* out, const RunState& run, bool no_header) {
    const TriangulationTables& tables = run.triangulation;
    if (!no_header) {
        std::fprintf(out, "# VELMESH solvent excluded surface vertices for %s\n", run.input_path.c_str());
        std::fprintf(out, "#vertex #sphere density probe_r\n");
        std::fprintf(out, "%7d %7d %5.2f %5.2f\n", tables.vertex_count(), run.atom_count(), run.density,
                     run.probe_radius);
    }
    static const std::string no_name;
    int index = 0;
    for (int b = 0; b < tables.vertices.block_count(); ++b) {
        const MeshVertex* vertices = tables.vertices.block(b);
        const int count = tables.vertices.block_size(b);
        for (int v = 0; v < count; ++v, ++index) {
            const MeshVertex& vertex = vertices[v];
            // A sphere index outside the atoms gets an empty name. The sphere is still written as
            // index + 1, so -1 appears as 0.
            const bool has_sphere = vertex.sphere >= 0 && vertex.sphere < run.atom_count();
            const std::string& name = has_sphere ? run.atoms[vertex.sphere].name : no_name;
            std::fprintf(out, "%9.3f %9.3f %9.3f %9.3f %9.3f %9.3f %7d %7d %2d %s\n", vertex.point[0],
                         vertex.point[1], vertex.point[2], vertex.normal[0], vertex.normal[1], vertex.normal[2],
                         vertex.face, vertex.sphere + 1, tables.vertex_type(index), name.c_str());
        }
    }
}

}  // namespace

std::string face_file_name(const std::string& base, int component_number) {
    return file_name(base, component_number, ".face");
}

std::string vertex_file_name(const std::string& base, int component_number) {
    return file_name(base, component_number, ".vert");
}

namespace {

// Neither file of the pair may outlive a failed write.
void remove_pair(const ReplacingFile& failed, const ReplacingFile& faces, const ReplacingFile& vertices) {
    // Removes the final names, not the temporaries; the ReplacingFiles delete those themselves.
    print_out("Output file %s couldn't be written\n", failed.target().c_str());
    std::remove(faces.target().c_str());
    std::remove(vertices.target().c_str());
}

}  // namespace

std::optional<PendingSurfaceFiles> prepare_surface_files(const RunState& run, const std::string& base,
                                                         const SES_component& component, bool no_header) {
    PendingSurfaceFiles files{std::make_unique<ReplacingFile>(face_file_name(base, component.number)),
                              std::make_unique<ReplacingFile>(vertex_file_name(base, component.number))};
    // If either file cannot be opened, nothing is written, and returning destroys both
    // ReplacingFiles, which deletes the temporary that was opened.
    for (const ReplacingFile* file : {files.faces.get(), files.vertices.get()})
        if (!file->is_open()) {
            print_out("Output file %s couldn't be open ... Bye\n", file->target().c_str());
            return std::nullopt;
        }
    write_faces(files.faces->stream(), run, no_header);
    write_vertices(files.vertices->stream(), run, no_header);
    // A failed finish removes both targets so that no pair is left half new; the message names the
    // file that failed.
    for (ReplacingFile* file : {files.faces.get(), files.vertices.get()})
        if (!file->finish()) {
            remove_pair(*file, *files.faces, *files.vertices);
            return std::nullopt;
        }
    // The pair is returned finished but not yet moved.
    return files;
}

void install_surface_files(std::vector<PendingSurfaceFiles>& pending) {
    // The files are on disk already; their new names are once their folder
    // is (one folder unless base names differ).
    std::vector<std::string> folders;
    std::vector<PendingSurfaceFiles*> moved;
    for (PendingSurfaceFiles& files : pending) {
        bool both = true;
        for (ReplacingFile* file : {files.faces.get(), files.vertices.get()})
            if (!file->replace_target()) {
                remove_pair(*file, *files.faces, *files.vertices);
                both = false;
                break;
            }
        if (!both) continue;
        // These pointers into pending stay valid because pending is not changed until the clear at
        // the end.
        moved.push_back(&files);
        const std::string folder = folder_of(files.faces->target());
        // Each folder is synced once, however many pairs it holds.
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    for (const std::string& folder : folders) {
        if (sync_folder(folder)) continue;
        // A folder that cannot be synced loses every pair moved into it.
        for (PendingSurfaceFiles* files : moved)
            if (folder_of(files->faces->target()) == folder) remove_pair(*files->faces, *files->faces, *files->vertices);
    }
    // Clearing destroys the ReplacingFiles, which deletes any temporary that was not moved.
    pending.clear();
}

void write_surface_files(const RunState& run, const std::string& base, const SES_component& component,
                         bool no_header) {
    std::vector<PendingSurfaceFiles> pending;
    if (auto files = prepare_surface_files(run, base, component, no_header)) pending.push_back(std::move(*files));
    install_surface_files(pending);
}

}  // namespace velmesh
