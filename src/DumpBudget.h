#pragma once

#include <chrono>
#include <mutex>

// How many process dumps may still be written. A stream of bad input raises
// one error after another, and each error would add a dump of the whole
// process: the budget caps them per process and per minute, and counts the
// dumps it refused so that the log can say how many were left out.
// Safe to use from several threads.
class DumpBudget
{
public:
    using Clock = std::chrono::steady_clock;

    DumpBudget(int perProcess, int perMinute);

    // Takes one dump from the budget at the given time; false (and one more
    // skipped dump) when the process or the current minute has used up its
    // share. A minute starts with the first dump taken after the previous
    // minute ended.
    bool take(Clock::time_point now = Clock::now());

    // Dumps refused so far.
    long skipped() const;

    // New limits; the counts start again from zero.
    void reset(int perProcess, int perMinute);

private:
    mutable std::mutex lock;
    int processLimit;
    int minuteLimit;
    int taken = 0;
    int takenThisMinute = 0;
    Clock::time_point minuteStart{};
    long refused = 0;
};
