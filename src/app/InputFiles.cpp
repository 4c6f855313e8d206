/*
 * Checks the command's input files and tells their kinds by extension before anything is read.
 * checkInputs runs checkReadable and then inputKindOf on each path in turn, so the first bad path
 * ends the check with a CommandError.
 */
#include "app/InputFiles.h"

#include "app/CommandError.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

// Keys are lower case and include the dot; inputKindOf lowers the extension before the lookup.
const std::map<std::string, InputKind> kindsByExtension{
    {".step", InputKind::Step},        {".stp", InputKind::Step},     {".iges", InputKind::Iges},
    {".igs", InputKind::Iges},         {".brep", InputKind::Brep},    {".brp", InputKind::Brep},
    {".json", InputKind::Description}, {".msh", InputKind::GmshMesh},
};

std::string lowerCase(std::string text)
{
    // Goes through unsigned char because std::tolower is undefined for negative values other than
    // EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

InputKind inputKindOf(const std::string& path)
{
    // extension() keeps only the part after the last dot: "Part.STP" gives ".stp" and so Step,
    // while "part.step.gz" gives ".gz" and a name with no dot gives "", and both of those are
    // rejected.
    const auto kind = kindsByExtension.find(lowerCase(std::filesystem::path(path).extension().string()));
    if (kind == kindsByExtension.end())
        throw CommandError::failure(path + ": unsupported input format (expected .step, .stp, .iges, .igs, "
                                           ".brep, .brp, .json or .msh)");
    return kind->second;
}

bool isCad(InputKind kind)
{
    return kind == InputKind::Step || kind == InputKind::Iges || kind == InputKind::Brep;
}

void checkReadable(const std::string& path)
{
    std::error_code error;
    // The error_code overload does not throw, so a path whose status cannot be read is reported as
    // missing.
    const auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status))
        throw CommandError::failure(path + ": no such file");
    if (std::filesystem::is_directory(status))
        throw CommandError::failure(path + ": is a folder, not a file");
    if (!std::ifstream(path))
        throw CommandError::failure(path + ": cannot be read");
}

std::vector<InputKind> checkInputs(const std::vector<std::string>& paths)
{
    std::vector<InputKind> kinds;
    for (const auto& path : paths) {
        // Readability is checked first, so a missing file with an odd extension is reported as
        // missing.
        checkReadable(path);
        kinds.push_back(inputKindOf(path));
    }
    // A single input of any kind passes, and two STEP files pass, but a STEP file together with a
    // .json file does not.
    if (kinds.size() > 1 && !std::all_of(kinds.begin(), kinds.end(), isCad))
        throw CommandError::usage("several inputs must all be CAD files (STEP, IGES, BREP): a geometry "
                                  "description or a mesh is given alone");
    return kinds;
}
