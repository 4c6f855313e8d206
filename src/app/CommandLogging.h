#pragma once

#include "app/MeshOptions.h"

#include <string>

// Where the command's log records go. The library logs through easylogging++'s
// default logger, whose own configuration writes every record to standard
// output and to a file in the current folder; the command sends them to
// $TEMP/tavin/<date>.tavin-mesh.log instead (its folder made when missing),
// and to standard output as well in verbose runs only. Returns the log's
// path.
std::string configureCommandLogging(Verbosity verbosity);
