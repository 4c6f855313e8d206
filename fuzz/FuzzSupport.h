#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the fuzz programs share: the logging storage and a quiet logger, and
// the file a harness of a file reader writes each input to.

// Turns off the default logger's file and console output (the records are
// still formed, so the logging code runs as it does in a host): every refused
// input raises an error, which would otherwise add a record to the log file
// and standard output for each of millions of inputs.
void quietLogging();

// Writes the input to "<prefix>-fuzz-input-<pid>.<extension>" in the current
// folder (the same file for every input of the process) and returns its path.
std::string writeInputFile(const std::string& prefix, const std::string& extension, const std::uint8_t* data,
                           std::size_t size);
