/*
 * Shows the command's progress, either as one terminal line redrawn in place or as plain lines,
 * and takes in what the meshing reports. phase and detail print whole lines and call finish first,
 * so any line still open in place is ended before them. show draws a step; on a terminal it leaves
 * the line open by setting lineOpen, which finish and the destructor close. reporter() links a
 * ProgressReporter's message callback back into meshingMessage, which rewrites "k / n" messages
 * through meshingStepOf.
 */
#include "app/ProgressDisplay.h"

#include "misc/ProgressReporter.h"

#include <algorithm>
#include <cstdio>
#include <regex>

namespace {

std::string seconds(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f s", value);
    return text;
}

} // namespace

MeshingStep meshingStepOf(const std::string& message, int reportedPercent)
{
    // The text before the count must end in a non-digit, so "Meshing solid 2 / 5" splits into
    // "Meshing solid", 2 and 5.
    static const std::regex entityOfCount(R"(^(.*\D) (\d+) / (\d+)$)");
    std::smatch match;
    if (std::regex_match(message, match, entityOfCount)) {
        const long k = std::stol(match[2]);
        const long n = std::stol(match[3]);
        // Counts the entities done before this one. For k 2 of n 5, (2-1)*100/5 = 20; for k 1 it
        // is 0. The clamp caps a k beyond n at 100. A count n of 0 falls back to the reported
        // percent, which is not clamped here.
        const int done = n > 0 ? static_cast<int>(std::clamp((k - 1) * 100 / n, 0L, 100L)) : reportedPercent;
        return {match[1].str() + " " + match[2].str() + " of " + match[3].str(), done};
    }
    return {message, std::clamp(reportedPercent, 0, 100)};
}

std::string progressBar(int percent, int width)
{
    // Example: 45% at width 30 gives 45*30/100 = 13 '#' and 17 '.'.
    const int filled = std::clamp(percent, 0, 100) * width / 100;
    return "[" + std::string(filled, '#') + std::string(width - filled, '.') + "]";
}

ProgressDisplay::ProgressDisplay(std::ostream& out, bool terminal, Verbosity verbosity,
                                 std::function<double()> elapsedSeconds)
    : out(out), terminal(terminal), verbosity(verbosity), elapsedSeconds(std::move(elapsedSeconds))
{
}

ProgressDisplay::~ProgressDisplay()
{
    // Ends a line that is still open in place when the display goes away.
    finish();
}

void ProgressDisplay::phase(const std::string& text)
{
    if (verbosity == Verbosity::Quiet)
        return;
    finish();
    out << text << std::endl;
}

void ProgressDisplay::detail(const std::string& text)
{
    if (verbosity != Verbosity::Verbose)
        return;
    finish();
    out << "  " << text << std::endl;
}

void ProgressDisplay::meshingMessage(const std::string& text, int percent)
{
    const MeshingStep step = meshingStepOf(text, percent);
    show(step.text, step.percent);
}

void ProgressDisplay::show(const std::string& text, int percent)
{
    if (verbosity == Verbosity::Quiet)
        return;
    char share[8];
    // "%3d%%" pads to three digits, so " 5%" and "100%" keep the text after the bar aligned.
    std::snprintf(share, sizeof(share), "%3d%%", std::clamp(percent, 0, 100));
    if (terminal) {
        // Back to the line's start, the line cleared, the line redrawn.
        out << "\r\033[K" << progressBar(percent, 30) << ' ' << share << "  " << text << "  "
            << seconds(elapsedSeconds()) << std::flush;
        // Marks that the cursor still sits on the drawn line; the next phase, detail or finish
        // must end it first.
        lineOpen = true;
    } else {
        out << text << " (" << std::clamp(percent, 0, 100) << "%, " << seconds(elapsedSeconds()) << ")"
            << std::endl;
    }
}

void ProgressDisplay::finish()
{
    if (!lineOpen)
        return;
    out << std::endl;
    lineOpen = false;
}

std::shared_ptr<ProgressReporter> ProgressDisplay::reporter()
{
    auto reporter = std::make_shared<ProgressReporter>();
    // The receiver reads the percentage from the reporter it belongs to; a
    // weak link keeps the two from owning each other.
    std::weak_ptr<ProgressReporter> self = reporter;
    reporter->onMessage = [this, self](FrontendMessage message) {
        const auto owner = self.lock();
        // If the reporter no longer exists, the step is shown at 0%.
        meshingMessage(message.data, owner ? owner->percent : 0);
    };
    return reporter;
}
