#pragma once

#include <stdexcept>
#include <string>

// The error every part of the system raises. Constructing one logs the message
// at error level and writes a process dump (see ProcessDump.h) before it
// returns; copying one (as throwing does) neither logs nor dumps. Raise it for
// failures only: each construction costs a thread and a file.
class tavin_exception : public std::domain_error
{
public:
    explicit tavin_exception(const std::string& message);
    tavin_exception(const tavin_exception&) = default;
    tavin_exception& operator=(const tavin_exception&) = default;

    // Writes one dump without exception information and logs where it went,
    // or "Cannot write exception dump"; when the process dump budget is used
    // up (processDumpBudget()), logs "Exception dump skipped: dump limit
    // reached (<n> skipped so far)" instead. The message, when given, is put into
    // the dump so that it can be read without the log.
    static void write_dump(const std::string& message = std::string());
};
