#pragma once

#include "app/MeshOptions.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>

class ProgressReporter;

// Shows how far the command has come. On a terminal one line is redrawn in
// place: a bar, the percentage, the phase with entity k of n, the elapsed
// time. Elsewhere (a pipe, a file) every step is a plain line of its own.
// Quiet runs show nothing. The meshing reports through the reporter that
// reporter() hands out (the generator's "Meshing solid k / n" messages and
// its percentages).
class ProgressDisplay
{
public:
    // elapsedSeconds: the time since the command started.
    ProgressDisplay(std::ostream& out, bool terminal, Verbosity verbosity, std::function<double()> elapsedSeconds);
    ~ProgressDisplay();
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;

    // A step of the command of its own ("Reading part.step", "Writing ...").
    void phase(const std::string& text);
    // A line of detail, shown in verbose runs only.
    void detail(const std::string& text);
    // One message of the meshing with the percentage reported so far.
    void meshingMessage(const std::string& text, int percent);
    // Ends the line in place on a terminal, so that what follows starts on a
    // line of its own.
    void finish();

    // A reporter whose messages reach this display; it lives no longer than
    // the display is needed (it holds a plain reference to it).
    std::shared_ptr<ProgressReporter> reporter();

private:
    void show(const std::string& text, int percent);

    std::ostream& out;
    bool terminal;
    Verbosity verbosity;
    std::function<double()> elapsedSeconds;
    bool lineOpen = false;
};

// "Meshing solid 2 / 5" -> "Meshing solid 2 of 5" with percent 20 (the share
// of entities done before this one); other texts pass unchanged with the
// given percent.
struct MeshingStep
{
    std::string text;
    int percent = 0;
};
MeshingStep meshingStepOf(const std::string& message, int reportedPercent);

// The bar for a percentage: "[" + width characters ("#" done, "." to do) + "]".
std::string progressBar(int percent, int width);
