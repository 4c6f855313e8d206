#pragma once

#include "FrontendMessage.h"

#include <cstdint>
#include <functional>
#include <string>

// Shared between a host and a long operation: the operation reports its
// percentage and posts log messages, the host receives them through onMessage
// on the reporting thread. percent is unsynchronised; a host reading it from
// another thread brings its own synchronisation.
class ProgressReporter
{
public:
    ProgressReporter() = default;
    explicit ProgressReporter(std::function<void(FrontendMessage)> receiver)
        : onMessage(std::move(receiver))
    {
    }

    // Stores p clamped to 0..100.
    void reportPercent(int p);

    // Sends an INFO log message with the text; throws std::bad_function_call
    // when no receiver is set.
    void postMessage(const std::string& text);

    int32_t percent = 0;
    std::function<void(FrontendMessage)> onMessage;
};
