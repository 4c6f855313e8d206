#pragma once

#include <ostream>

// The tavin-mesh command: reads the command line, reads the inputs, meshes
// (or, for a mesh input, converts), writes the output and prints the summary.
// Progress and the summary go to out (a redrawn bar when terminal is true);
// errors go to err as one line "tavin-mesh: <message>". Neither may be
// std::cout or std::cerr themselves: what the libraries print there is held
// back while the command runs (LibraryOutput.h). Returns the exit
// status: 0 success, 1 a failure (missing or unreadable input, unsupported
// format, bad sizes, failed meshing or writing), 2 a usage error. Nothing is
// written to the output after a failure.
int runMeshCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err, bool terminal);
