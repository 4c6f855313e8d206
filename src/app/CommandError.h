#pragma once

#include <stdexcept>
#include <string>

// A failure that ends the command with one line on standard error and an exit
// status: 1 for what is wrong with the inputs (missing or unreadable files,
// unsupported formats, bad sizes, failed meshing), 2 for a command line that
// is used wrongly. Deliberately not a tavin_exception: a user's mistake is
// not worth a process dump.
class CommandError : public std::runtime_error
{
public:
    static constexpr int FailureStatus = 1;
    static constexpr int UsageStatus = 2;

    CommandError(int exitStatus, const std::string& message) : std::runtime_error(message), status(exitStatus) {}

    static CommandError failure(const std::string& message) { return CommandError(FailureStatus, message); }
    static CommandError usage(const std::string& message) { return CommandError(UsageStatus, message); }

    int exitStatus() const { return status; }

private:
    int status;
};
