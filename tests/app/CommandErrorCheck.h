#pragma once

#include "app/CommandError.h"

#include <string>
#include <utility>

// The exit status and message of the CommandError that f raises; status 0
// and no message when it raises none.
template <typename F>
std::pair<int, std::string> refusalOf(F f)
{
    try {
        f();
    } catch (const CommandError& error) {
        return {error.exitStatus(), error.what()};
    }
    return {0, ""};
}
