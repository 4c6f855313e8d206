/*
 * Runs the built tavin-mesh, or any shell command, inside a given folder and collects what comes
 * out. runTavinMesh sends each output stream to its own file in the folder, reads both files back
 * and then deletes them. It decodes the raw result of std::system, and leaves the status at -1
 * when the program did not exit normally.
 */
#include "ProgramRun.h"

#include "GmshCheck.h"
#include "common/TestSupport.h"

#include <algorithm>
#include <cstdlib>

#include <sys/wait.h>

ProgramRun runTavinMesh(const std::filesystem::path& folder, const std::string& arguments)
{
    // The folder paths are quoted for the shell, but the arguments are not, so the shell splits
    // them into words as it would for a user.
    const std::string command = "cd '" + folder.string() + "' && TEMP='" + (folder / "temp").string() + "' '"
                              + TAVIN_MESH_PROGRAM + "' " + arguments + " > tavin-mesh.out 2> tavin-mesh.err";
    ProgramRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = readTextFile(folder / "tavin-mesh.out");
    run.err = readTextFile(folder / "tavin-mesh.err");
    std::filesystem::remove(folder / "tavin-mesh.out");
    std::filesystem::remove(folder / "tavin-mesh.err");
    return run;
}

std::string runIn(const std::filesystem::path& folder, const std::string& command)
{
    return runCommand("cd '" + folder.string() + "' && " + command);
}

int lineCount(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}
