/*
 * Turns the ATOM and HETATM records of a fixed-column structure file into spheres, in file order.
 * Coordinates come from three 8-character fields starting at offset 30, the radius from the first
 * letter of the atom name. Waters named HOH or WAT are skipped, as are alternate locations other
 * than blank or A. An unreadable file yields no records and so an empty list.
 */
#include "surface/support/PdbSpheres.h"

#include <cctype>
#include <cstdlib>
#include <fstream>

namespace surface_testing {

namespace {

std::string columns(const std::string& line, std::size_t from, std::size_t count) {
    // substr stops at the line's end; a field starting past it is empty, and atof reads an empty
    // field as 0.
    return from < line.size() ? line.substr(from, count) : std::string();
}

// The first letter of the atom name, digits and blanks left out.
char element_of(const std::string& name) {
    // A name with no letter gives ' ', which falls to the default radius 1.80; "1HB " gives 'H'.
    for (const char c : name)
        if (std::isalpha(static_cast<unsigned char>(c))) return static_cast<char>(std::toupper(c));
    return ' ';
}

}  // namespace

std::vector<TestSphere> read_pdb_spheres(const std::string& path, double hydrogen_radius,
                                         const std::string& collision_only_residue) {
    std::vector<TestSphere> spheres;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // rfind at position 0 tests only for the prefix.
        if (line.rfind("ATOM", 0) != 0 && line.rfind("HETATM", 0) != 0) continue;
        const std::string residue = columns(line, 17, 3);
        if (residue == "HOH" || residue == "WAT") continue;
        const char alternate = line.size() > 16 ? line[16] : ' ';
        if (alternate != ' ' && alternate != 'A') continue;
        const char element = element_of(columns(line, 12, 4));
        double r = 1.80;
        if (element == 'C') r = 1.70;
        if (element == 'N') r = 1.55;
        if (element == 'O') r = 1.52;
        if (element == 'H') {
            if (hydrogen_radius <= 0) continue;
            r = hydrogen_radius;
        }
        const bool collision_only = !collision_only_residue.empty() && residue == collision_only_residue;
        // The last field is 0 for atoms of the named residue and 1 otherwise; an empty residue
        // name flags nothing.
        spheres.push_back({std::atof(columns(line, 30, 8).c_str()), std::atof(columns(line, 38, 8).c_str()),
                           std::atof(columns(line, 46, 8).c_str()), r, collision_only ? 0 : 1});
    }
    return spheres;
}

}  // namespace surface_testing
