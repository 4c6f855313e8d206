// The command line of tavin-mesh.
#include "app/MeshOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Holds what one parse returned together with all it printed on each stream, so a test can check
// the result and also that a usage error wrote nothing to standard output.
struct Parsed
{
    ParsedCommandLine result;
    std::string out;
    std::string err;
};

Parsed parse(std::vector<std::string> arguments)
{
    // Puts the program name first, as argv[0]. This happens before any pointer is taken, because
    // inserting later could move the strings' buffers.
    arguments.insert(arguments.begin(), "tavin-mesh");
    std::vector<const char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(argument.c_str());
    std::ostringstream out, err;
    // The text of out and err can be read only after parseMeshOptions has returned, which is why
    // empty strings are filled in on the next lines.
    Parsed parsed{parseMeshOptions(static_cast<int>(argv.size()), argv.data(), out, err), "", ""};
    parsed.out = out.str();
    parsed.err = err.str();
    return parsed;
}

} // namespace

TEST(MeshOptions, ReadsEveryOption)
{
    // Gives every option once, with two inputs, so one run checks the long spelling of each; the
    // sizes come back as the exact text given, not as numbers.
    const Parsed parsed = parse({"a.step", "b.stp", "-o", "out", "--maxh", "2.5", "--minh", "0.1", "--grading",
                                 "0.3", "--size-factor", "1.5", "--dim", "2", "--format", "openfoam", "--layers", "0.1:3",
                                 "--layer-faces", "Face_1,Face_4", "--jobs", "3", "--verbose"});
    ASSERT_TRUE(parsed.result.options) << parsed.err;
    const MeshOptions& options = *parsed.result.options;
    EXPECT_EQ(options.inputs, (std::vector<std::string>{"a.step", "b.stp"}));
    EXPECT_EQ(options.output, "out");
    EXPECT_EQ(options.sizes.maxh, "2.5");
    EXPECT_EQ(options.sizes.minh, "0.1");
    EXPECT_EQ(options.sizes.grading, "0.3");
    EXPECT_EQ(options.sizes.sizeFactor, "1.5");
    EXPECT_EQ(options.dimension, 2);
    EXPECT_EQ(options.format, OutputFormat::OpenFoam);
    EXPECT_EQ(options.layers, "0.1:3");
    // The comma-separated --layer-faces value is split into one name per face, in the order given.
    EXPECT_EQ(options.layerFaces, (std::vector<std::string>{"Face_1", "Face_4"}));
    EXPECT_EQ(options.jobs, 3);
    EXPECT_EQ(options.verbosity, Verbosity::Verbose);
    EXPECT_EQ(parsed.err, "");
}

TEST(MeshOptions, LeavesWhatIsNotGivenUnset)
{
    const Parsed parsed = parse({"part.step", "-o", "part.msh"});
    ASSERT_TRUE(parsed.result.options);
    const MeshOptions& options = *parsed.result.options;
    // Options that were not given stay empty and take no default value, so each of them tests
    // false here.
    EXPECT_FALSE(options.sizes.maxh || options.sizes.minh || options.sizes.grading || options.sizes.sizeFactor);
    EXPECT_FALSE(options.dimension);
    EXPECT_FALSE(options.format);
    EXPECT_FALSE(options.layers);
    EXPECT_TRUE(options.layerFaces.empty());
    // Jobs default to the number of processors.
    EXPECT_EQ(options.jobs, std::max(1, static_cast<int>(std::thread::hardware_concurrency())));
    // Giving neither -q nor -v means Normal. The jobs check above has a floor of one because
    // std::thread::hardware_concurrency may report zero when the count is unknown.
    EXPECT_EQ(options.verbosity, Verbosity::Normal);
}

TEST(MeshOptions, SizesStayTextSoThatBadNumbersAreCheckedLater)
{
    // Negative and non-numbers are values of their option, not options or
    // parse errors: the size check refuses them with its own message.
    for (const char* value : {"-1", "nan", "abc", "1e999"}) {
        // A value such as "-1" right after --maxh is taken as its value even though it starts with
        // a dash. "1e999", which no double can hold, also passes, because nothing is converted to
        // a number here.
        const Parsed parsed = parse({"part.step", "-o", "x.msh", "--maxh", value});
        ASSERT_TRUE(parsed.result.options) << value << ": " << parsed.err;
        EXPECT_EQ(parsed.result.options->sizes.maxh, value);
    }
}

TEST(MeshOptions, FormatsByNameInAnyCase)
{
    // Names match in any case: "GMSH-Binary" and "OpenFOAM" select the same formats as their
    // lower-case spellings.
    const std::vector<std::pair<std::string, OutputFormat>> cases{{"gmsh", OutputFormat::Gmsh},
                                                                  {"GMSH-Binary", OutputFormat::GmshBinary},
                                                                  {"elmer", OutputFormat::Elmer},
                                                                  {"OpenFOAM", OutputFormat::OpenFoam}};
    for (const auto& [name, format] : cases) {
        const Parsed parsed = parse({"part.step", "-o", "out", "--format", name});
        ASSERT_TRUE(parsed.result.options) << name;
        EXPECT_EQ(parsed.result.options->format, format) << name;
    }
    // formatOptionName gives the lower-case spelling, the one --help lists.
    EXPECT_EQ(formatOptionName(OutputFormat::GmshBinary), "gmsh-binary");
    EXPECT_EQ(formatOptionName(OutputFormat::OpenFoam), "openfoam");
}

TEST(MeshOptions, QuietAndVerbose)
{
    // -q and -v are the short spellings of --quiet and --verbose.
    EXPECT_EQ(parse({"p.step", "-o", "x.msh", "--quiet"}).result.options->verbosity, Verbosity::Quiet);
    EXPECT_EQ(parse({"p.step", "-o", "x.msh", "-q"}).result.options->verbosity, Verbosity::Quiet);
    EXPECT_EQ(parse({"p.step", "-o", "x.msh", "-v"}).result.options->verbosity, Verbosity::Verbose);
}

TEST(MeshOptions, UsageErrorsGiveStatusTwoAndOneLine)
{
    // Every case is a usage error, among them a value missing at the end and giving --quiet and
    // --verbose together, which contradict each other.
    const std::vector<std::vector<std::string>> cases{
        {"p.step", "-o", "x.msh", "--bogus"},       // unknown option
        {"p.step"},                                 // no output
        {"-o", "x.msh"},                            // no input
        {"p.step", "-o", "x.msh", "--dim", "4"},    // dimension out of range
        {"p.step", "-o", "x.msh", "--dim", "two"},  // dimension not a number
        {"p.step", "-o", "x.msh", "--format", "vtk"},
        {"p.step", "-o", "x.msh", "--quiet", "--verbose"},
        {"p.step", "-o", "x.msh", "--maxh"},        // option without its value
        {"p.step", "-o", "x.msh", "--jobs", "0"},   // no process at all
        {"p.step", "-o", "x.msh", "-j", "many"},
    };
    for (const auto& arguments : cases) {
        const Parsed parsed = parse(arguments);
        std::string line;
        for (const auto& argument : arguments)
            line += argument + " ";
        EXPECT_FALSE(parsed.result.options) << line;
        EXPECT_EQ(parsed.result.exitStatus, 2) << line;
        EXPECT_EQ(parsed.out, "") << line;
        // rfind with a start of 0 can match only at position 0, so this checks the "tavin-mesh: "
        // prefix without searching the rest of the text.
        EXPECT_EQ(parsed.err.rfind("tavin-mesh: ", 0), 0u) << line << parsed.err;
        EXPECT_EQ(std::count(parsed.err.begin(), parsed.err.end(), '\n'), 1) << line << parsed.err;
    }
}

TEST(MeshOptions, HelpListsEveryOptionAndEndsWithStatusZero)
{
    // --help on its own is not an error even without an input or -o: no options come back, the
    // status is 0 and the usage text goes to standard output.
    const Parsed parsed = parse({"--help"});
    EXPECT_FALSE(parsed.result.options);
    EXPECT_EQ(parsed.result.exitStatus, 0);
    EXPECT_EQ(parsed.err, "");
    // Besides the options, the list holds the format names and the "Exit status" part of the usage
    // text.
    for (const char* option : {"INPUT", "--output", "--maxh", "--minh", "--grading", "--size-factor", "--dim",
                               "--format", "--jobs", "--quiet", "--verbose", "--help", "gmsh-binary", "openfoam", "elmer",
                               "Exit status"})
        EXPECT_NE(parsed.out.find(option), std::string::npos) << option;
}
