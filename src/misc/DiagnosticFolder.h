#pragma once

#include <string>

// Where diagnostic files of a failed step (shapes and meshes saved for
// diagnosis) go: workFolder + "/debug" when a work folder is set, else the
// folder "debug" inside the private dump folder (ProcessDump.h) below the
// temporary folder, never "/debug" at the root of the file system. The
// folder is created when missing: in the work folder like ensureDirectory
// (a missing work folder raises std::filesystem::filesystem_error); below the
// temporary folder as a PrivateFolder, so that diagnostic files with fixed
// names cannot be redirected by links another user plants. Returns the
// folder without a trailing "/", or "" when no private folder can be had
// (write no diagnostic files then).
std::string getDiagnosticFolder(const std::string& workFolder);
