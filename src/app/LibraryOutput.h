#pragma once

#include "app/StreamCapture.h"

#include <functional>
#include <iostream>
#include <sstream>
#include <string>

// Holds back what the libraries print on std::cout and std::cerr while it
// lives (timer laps of the writers, reader notices, log records): the
// command speaks for itself, in its progress, its summary and its one error
// line. At the end every held line goes to the receiver, when there is one
// (verbose runs show them), else it is dropped. The command's own output must
// therefore go to a stream other than std::cout itself.
class LibraryOutput
{
public:
    explicit LibraryOutput(std::function<void(const std::string&)> receiver) : receiver(std::move(receiver)) {}
    ~LibraryOutput()
    {
        if (!receiver)
            return;
        std::istringstream lines(out.text() + err.text());
        for (std::string line; std::getline(lines, line);)
            if (!line.empty())
                receiver(line);
    }
    LibraryOutput(const LibraryOutput&) = delete;
    LibraryOutput& operator=(const LibraryOutput&) = delete;

private:
    std::function<void(const std::string&)> receiver;
    StreamCapture out{std::cout};
    StreamCapture err{std::cerr};
};
