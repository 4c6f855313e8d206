#pragma once

#include <easylogging++.h>

#include <chrono>
#include <iostream>
#include <string>

// Scope timer: prints lap lines ("<label> <seconds> s.") to standard output
// and, when its scope ends (also by an exception), logs "<message> <seconds>
// s." at information level. Laps do not nest.
class Timer
{
public:
    using Clock = std::chrono::steady_clock;

    Timer() { start = Clock::now(); }
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    ~Timer()
    {
        end = Clock::now();
        LOG(INFO) << message << " " << seconds(start, end) << " s.\n";
    }

    void setMessage(const std::string& text) { message = text; }

    void startLap(const std::string& name)
    {
        lapName = name;
        lapStart = Clock::now();
    }

    void stopLap()
    {
        lapEnd = Clock::now();
        std::cout << lapName << " " << seconds(lapStart, lapEnd) << " s." << std::endl;
    }

private:
    static float seconds(Clock::time_point from, Clock::time_point to)
    {
        auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from).count();
        return static_cast<float>(ticks) / 1e9f;
    }

    Clock::time_point start{};
    Clock::time_point lapStart{};
    Clock::time_point end{};
    Clock::time_point lapEnd{};
    std::string message = "Scope execution time : ";
    std::string lapName;
};
