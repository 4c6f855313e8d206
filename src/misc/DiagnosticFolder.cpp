/*
 * Picks the work folder's debug subfolder, or else a private debug folder inside the dump folder,
 * and returns "" when neither can be had.
 */
#include "DiagnosticFolder.h"

#include "PrivateFolder.h"
#include "ProcessDump.h"
#include "FileSystem.h"

std::string getDiagnosticFolder(const std::string& workFolder)
{
    if (!workFolder.empty()) {
        const std::string folder = workFolder + "/debug";
        ensureDirectory(folder);
        return folder;
    }
    const std::string dumps = getPrivateDumpFolder();
    if (dumps.empty())
        return std::string();
    PrivateFolder folder(dumps + "debug");
    if (!folder.isOpen())
        return std::string();
    std::string path = folder.path();
    // Drops the last character of folder.path(), the trailing "/", so that both branches return
    // the folder in the same form.
    path.pop_back();
    return path;
}
