/*
 * Settles the output's format and path and writes the mesh there. writtenPath names what ends up
 * on disk for the progress line, and writeMesh exports through exportTo. exportTo makes missing
 * folders with CreatedFolders and removes them again if the export throws, and every failure
 * becomes a CommandError naming the output.
 */
#include "app/MeshOutput.h"

#include "app/CommandError.h"
#include "mesh/io/Gmsh_IO.h"
#include "mesh/model/Mesh.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool hasMshExtension(const std::string& path)
{
    std::string extension = fs::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".msh";
}

// Creates the folder and its missing parents, and removes the ones it
// created when dropped undismissed.
class CreatedFolders
{
public:
    explicit CreatedFolders(const fs::path& folder)
    {
        std::vector<fs::path> missing;
        // Walks up from the requested folder to the first one that exists, or to the root, where p
        // equals its parent. For example, with only /a existing, /a/b/c collects /a/b/c and /a/b.
        for (fs::path p = fs::absolute(folder); !p.empty() && !fs::exists(p); p = p.parent_path()) {
            missing.push_back(p);
            if (p == p.parent_path())
                break;
        }
        // Created outermost first, and each one is recorded so the destructor undoes only these.
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            fs::create_directory(*it);
            created.push_back(*it);
        }
    }
    ~CreatedFolders()
    {
        std::error_code ignored;
        for (auto it = created.rbegin(); it != created.rend(); ++it)
            fs::remove_all(*it, ignored);
    }
    CreatedFolders(const CreatedFolders&) = delete;
    CreatedFolders& operator=(const CreatedFolders&) = delete;

    void keep() { created.clear(); }

private:
    std::vector<fs::path> created;
};

void exportTo(Mesh& mesh, const OutputTarget& target)
{
    switch (target.format) {
    case OutputFormat::Gmsh:
    case OutputFormat::GmshBinary: {
        // For Gmsh only the file's parent folder is made; Elmer gets its whole output folder, and
        // OpenFOAM gets the case's constant folder.
        const fs::path parent = fs::absolute(target.path).parent_path();
        CreatedFolders folders(parent);
        const std::uint8_t binary = target.format == OutputFormat::GmshBinary ? Gmsh_IO::BinaryFlag : 0;
        mesh.exportMesh(target.path, "GMSH", Gmsh_IO::QuotedNamesFlag | binary);
        // Reached only when the export returned, so the folders stay; an exception skips this and
        // the destructor removes them.
        folders.keep();
        return;
    }
    case OutputFormat::Elmer: {
        CreatedFolders folders(target.path);
        mesh.exportMesh(target.path, "ELMER", 0);
        folders.keep();
        return;
    }
    case OutputFormat::OpenFoam: {
        CreatedFolders folders(fs::path(target.path) / "constant");
        mesh.exportMesh((fs::path(target.path) / "constant").string(), "OF", 0);
        folders.keep();
        return;
    }
    }
}

} // namespace

OutputTarget resolveOutput(const MeshOptions& options)
{
    // An explicit format wins over the name: "-o out.msh --format elmer" writes an Elmer folder
    // called out.msh.
    if (options.format)
        return {*options.format, options.output};
    if (hasMshExtension(options.output))
        return {OutputFormat::Gmsh, options.output};
    // Without --format, only a name ending in .msh, in any case, is understood.
    throw CommandError::usage("cannot tell the output format from '" + options.output
                              + "': name it .msh or give --format");
}

std::string writtenPath(const OutputTarget& target)
{
    switch (target.format) {
    case OutputFormat::Elmer:
        return (fs::path(target.path) / "meshElmer").string();
    case OutputFormat::OpenFoam:
        return (fs::path(target.path) / "constant" / "polyMesh").string();
    default:
        return target.path;
    }
}

void writeMesh(Mesh& mesh, const OutputTarget& target)
{
    try {
        exportTo(mesh, target);
    } catch (const std::exception& error) {
        throw CommandError::failure("could not write " + target.path + ": " + error.what());
    }
}
