#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// The command line of tavin-mesh:
//   tavin-mesh INPUT... -o OUTPUT [--maxh H] [--minh H] [--grading G]
//              [--size-factor F] [--dim 1|2|3]
//              [--format gmsh|gmsh-binary|elmer|openfoam] [--jobs N]
//              [--layers T[:N[:RATIO]] [--layer-faces NAME,...]] [--quiet | --verbose]

enum class OutputFormat
{
    Gmsh,       // Gmsh 2.2 text file
    GmshBinary, // Gmsh 2.2 binary file
    Elmer,      // folder holding meshElmer
    OpenFoam,   // case folder holding constant/polyMesh
};

enum class Verbosity
{
    Quiet,   // errors only
    Normal,  // progress and the summary
    Verbose, // and what was read, the sizes used and the log records
};

// Sizes as given, still text: checkSizes turns them into numbers, so that a
// size that is no number fails like any other bad size.
struct SizeArguments
{
    std::optional<std::string> maxh;
    std::optional<std::string> minh;
    std::optional<std::string> grading;
    std::optional<std::string> sizeFactor;
};

struct MeshOptions
{
    std::vector<std::string> inputs;
    std::string output;
    SizeArguments sizes;
    std::optional<int> dimension;
    // None: told from the output's name (".msh": Gmsh text).
    std::optional<OutputFormat> format;
    // Boundary layers as given, still text (checkLayers reads it), and the
    // faces to grow them from (none: every face of each solid).
    std::optional<std::string> layers;
    std::vector<std::string> layerFaces;
    Verbosity verbosity = Verbosity::Normal;
    // Processes that mesh at once (MeshGenerator::setJobs): --jobs, by
    // default the number of processors.
    int jobs = 1;
};

// The outcome of reading the command line: options to run with, or an exit
// status when there is nothing to run (0 after --help, 2 after a usage error,
// whose one line went to err).
struct ParsedCommandLine
{
    std::optional<MeshOptions> options;
    int exitStatus = 0;
};

// Reads argv (argv[0] is the program). --help prints the usage to out.
ParsedCommandLine parseMeshOptions(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// The name --format takes for the format.
std::string formatOptionName(OutputFormat format);
