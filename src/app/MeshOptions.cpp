/*
 * Reads the tavin-mesh command line with CLI11 into a MeshOptions. Options whose absence matters
 * (sizes, --dim, --format, --layers) are parsed into local variables and copied into optionals
 * only when their count shows they were given. --help and parse errors return no options and an
 * exit status instead of throwing.
 */
#include "app/MeshOptions.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <map>
#include <ostream>
#include <thread>

namespace {

// parseMeshOptions looks a --format value up here after lowering it, and formatOptionName searches
// the map backwards.
const std::map<std::string, OutputFormat> formatNames{{"gmsh", OutputFormat::Gmsh},
                                                      {"gmsh-binary", OutputFormat::GmshBinary},
                                                      {"elmer", OutputFormat::Elmer},
                                                      {"openfoam", OutputFormat::OpenFoam}};

// Printed below the option list by --help.
const char* const footer = R"(Inputs:
  STEP (.step, .stp), IGES (.iges, .igs) or BREP (.brep, .brp) files; the
  parts of one file or of several form one assembly whose touching parts are
  glued so that they share their faces, and loose faces are sewn. Or one
  geometry description (.json; its folder is the working folder), or one
  Gmsh 2 mesh (.msh), which is converted to the output format.

Output:
  .msh with no --format, or --format gmsh: a Gmsh 2.2 text file;
  --format gmsh-binary: a Gmsh 2.2 binary file;
  --format elmer: a folder holding meshElmer;
  --format openfoam: a case folder holding constant/polyMesh.
  Every solid, face and edge is named Solid_N, Face_N and Edge_N.

Boundary layers: --layers T[:N[:RATIO]] grows a stack of total thickness T
in N layers (default 7), each RATIO times the one below (default 1.4), from
every face of each solid, or only from the faces --layer-faces names
(Face_3,Face_7); the stack is thinned where it does not fit.

Sizes default to values taken from the shape: maxh = bounding-box diagonal / 20,
minh = max(shortest edge, diagonal / 500), grading 0.4, size factor 1.

--jobs N meshes faces and solids in N processes at once (default: the number
of processors); the mesh is the same whatever N.

Netgen's own output goes to the meshing log $TEMP/tavin/<date>.tavin-meshing.log.

Exit status: 0 success; 1 missing or unreadable input, unsupported format,
bad sizes or failed meshing; 2 wrong use of the command line.)";

std::optional<std::string> given(const CLI::Option* option, const std::string& value)
{
    // Only the count tells whether the option appeared: "--maxh ''" still yields an empty string,
    // which is passed on to checkSizes, while an absent --maxh yields none.
    return option->count() > 0 ? std::optional<std::string>(value) : std::nullopt;
}

} // namespace

std::string formatOptionName(OutputFormat format)
{
    // A linear search over the entries; it returns "" when none matches.
    for (const auto& [name, value] : formatNames)
        if (value == format)
            return name;
    return "";
}

ParsedCommandLine parseMeshOptions(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    CLI::App app{"Meshes CAD files with Netgen and writes Gmsh, Elmer or OpenFOAM meshes.", "tavin-mesh"};
    app.footer(footer);
    MeshOptions options;
    std::string maxh, minh, grading, sizeFactor;
    int dimension = 0;
    std::string format;
    app.add_option("INPUT", options.inputs, "CAD files, a geometry description or a Gmsh mesh")->required();
    app.add_option("-o,--output", options.output, "the mesh file or folder to write")->required();
    auto* maxhOption = app.add_option("--maxh", maxh, "largest element size");
    auto* minhOption = app.add_option("--minh", minh, "smallest element size");
    auto* gradingOption = app.add_option("--grading", grading, "how fast sizes may change, in (0, 1]");
    auto* sizeFactorOption = app.add_option("--size-factor", sizeFactor, "factor on maxh and minh");
    auto* dimensionOption = app.add_option("--dim", dimension, "mesh up to this dimension (default: the shape's)")
                                ->check(CLI::IsMember({1, 2, 3}));
    auto* formatOption = app.add_option("--format", format, "gmsh, gmsh-binary, elmer or openfoam")
                             ->check(CLI::IsMember({"gmsh", "gmsh-binary", "elmer", "openfoam"}, CLI::ignore_case));
    // Set before add_option so it stays the default when -j is absent. hardware_concurrency may
    // return 0, hence the floor of 1.
    options.jobs = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    app.add_option("-j,--jobs", options.jobs, "processes meshing at once (default: the number of processors)")
        ->check(CLI::Range(1, 1024));
    std::string layers;
    auto* layersOption = app.add_option("--layers", layers, "boundary layers T[:N[:RATIO]]");
    // The delimiter splits "Face_3,Face_7" into two names.
    app.add_option("--layer-faces", options.layerFaces, "faces to grow the layers from, NAME,...")->delimiter(',');
    auto* quiet = app.add_flag("-q,--quiet", "print errors only");
    auto* verbose = app.add_flag("-v,--verbose", "print more detail");
    // Giving both flags is a parse error with status 2.
    quiet->excludes(verbose);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return {std::nullopt, 0};
    } catch (const CLI::ParseError& error) {
        // Any other parse error, such as a missing -o or an unknown option, gives one line on err
        // and status 2.
        err << "tavin-mesh: " << error.what() << " (see tavin-mesh --help)" << std::endl;
        return {std::nullopt, 2};
    }

    options.sizes = SizeArguments{given(maxhOption, maxh), given(minhOption, minh), given(gradingOption, grading),
                                  given(sizeFactorOption, sizeFactor)};
    if (dimensionOption->count() > 0)
        options.dimension = dimension;
    // The check accepts any case, so "ELMER" passes; lowering it lets at() find "elmer".
    if (formatOption->count() > 0)
        options.format = formatNames.at(CLI::detail::to_lower(format));
    if (layersOption->count() > 0)
        options.layers = layers;
    if (quiet->count() > 0)
        options.verbosity = Verbosity::Quiet;
    // The flags exclude each other, so at most one of these assignments runs; with neither flag,
    // verbosity stays Normal.
    if (verbose->count() > 0)
        options.verbosity = Verbosity::Verbose;
    return {options, 0};
}
