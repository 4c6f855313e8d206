/*
 * One mutex guards every counter, so take, skipped and reset see a consistent budget from any
 * thread.
 */
#include "DumpBudget.h"

DumpBudget::DumpBudget(int perProcess, int perMinute) : processLimit(perProcess), minuteLimit(perMinute) {}

bool DumpBudget::take(Clock::time_point now)
{
    std::lock_guard<std::mutex> guard(lock);
    // A window opens when nothing was taken in the current one or a full minute has passed; with
    // limits 100 and 10, an eleventh take inside one minute is refused and counted in refused.
    if (takenThisMinute == 0 || now - minuteStart >= std::chrono::minutes(1)) {
        minuteStart = now;
        takenThisMinute = 0;
    }
    if (taken >= processLimit || takenThisMinute >= minuteLimit) {
        ++refused;
        return false;
    }
    ++taken;
    ++takenThisMinute;
    return true;
}

long DumpBudget::skipped() const
{
    std::lock_guard<std::mutex> guard(lock);
    return refused;
}

void DumpBudget::reset(int perProcess, int perMinute)
{
    std::lock_guard<std::mutex> guard(lock);
    processLimit = perProcess;
    minuteLimit = perMinute;
    taken = 0;
    takenThisMinute = 0;
    minuteStart = Clock::time_point{};
    refused = 0;
}
