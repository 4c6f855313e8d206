// The progress display: a redrawn bar on a terminal, plain lines elsewhere.
#include "app/ProgressDisplay.h"
#include "misc/ProgressReporter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

ProgressDisplay displayOn(std::ostringstream& out, bool terminal, Verbosity verbosity)
{
    return ProgressDisplay(out, terminal, verbosity, [] { return 1.25; });
}

} // namespace

TEST(ProgressDisplay, MeshingMessagesBecomeEntityKOfN)
{
    // Each case is a message, the reported percent, the expected text and the expected percent.
    // With a count, the percent comes from the entity number as (k - 1) of n: "3 / 4" gives 2 of
    // 4, which is 50%, and "1 / 4" gives 0 whatever was reported. With n = 0 the reported share is
    // kept, and other messages have it clamped to 0..100.
    const std::vector<std::tuple<std::string, int, std::string, int>> cases{
        {"Meshing solid 1 / 4", 1, "Meshing solid 1 of 4", 0},
        {"Meshing solid 3 / 4", 50, "Meshing solid 3 of 4", 50},
        {"Meshing face 10 / 10", 90, "Meshing face 10 of 10", 90},
        {"Meshing face 7 / 0", 33, "Meshing face 7 of 0", 33}, // no count: the reported share
        {"Something else", 150, "Something else", 100},
        {"Something else", -3, "Something else", 0},
    };
    for (const auto& [message, reported, text, percent] : cases) {
        const MeshingStep step = meshingStepOf(message, reported);
        EXPECT_EQ(step.text, text) << message;
        EXPECT_EQ(step.percent, percent) << message;
    }
}

TEST(ProgressDisplay, BarFillsWithThePercentage)
{
    // 45% of ten cells is 4.5, shown as four filled cells. Values outside 0..100 fill the bar
    // completely or not at all.
    EXPECT_EQ(progressBar(0, 10), "[..........]");
    EXPECT_EQ(progressBar(45, 10), "[####......]");
    EXPECT_EQ(progressBar(100, 10), "[##########]");
    EXPECT_EQ(progressBar(250, 4), "[####]");
    EXPECT_EQ(progressBar(-5, 4), "[....]");
}

TEST(ProgressDisplay, PlainLinesWhenNotATerminal)
{
    // Off a terminal, each phase and each meshing message gets its own line, while reportPercent
    // alone prints nothing; each message shows the percent derived from its own number.
    std::ostringstream out;
    {
        auto display = displayOn(out, false, Verbosity::Normal);
        display.phase("Reading part.step");
        auto reporter = display.reporter();
        reporter->reportPercent(1);
        reporter->postMessage("Meshing solid 1 / 2");
        reporter->reportPercent(50);
        reporter->postMessage("Meshing solid 2 / 2");
        display.detail("not shown without --verbose");
        display.phase("Writing part.msh");
    }
    EXPECT_EQ(out.str(), "Reading part.step\n"
                         "Meshing solid 1 of 2 (0%, 1.2 s)\n"
                         "Meshing solid 2 of 2 (50%, 1.2 s)\n"
                         "Writing part.msh\n");
}

TEST(ProgressDisplay, OneRedrawnLineOnATerminal)
{
    std::ostringstream out;
    {
        auto display = displayOn(out, true, Verbosity::Normal);
        auto reporter = display.reporter();
        reporter->postMessage("Meshing face 1 / 4");
        reporter->postMessage("Meshing face 3 / 4");
        display.phase("Writing part.msh"); // ends the bar's line first
    }
    // "\r" returns to the start of the line and "\033[K" clears to its end, so each bar overwrites
    // the last one. The bar has thirty cells, half filled at 50%, and the percent is right-aligned
    // in three columns.
    const std::string bar1 = "\r\033[K[" + std::string(30, '.') + "]   0%  Meshing face 1 of 4  1.2 s";
    const std::string bar3 = "\r\033[K[" + std::string(15, '#') + std::string(15, '.') + "]  50%  Meshing face 3 of 4  1.2 s";
    EXPECT_EQ(out.str(), bar1 + bar3 + "\nWriting part.msh\n");
}

TEST(ProgressDisplay, TheLineIsEndedWhenTheDisplayGoes)
{
    std::ostringstream out;
    {
        auto display = displayOn(out, true, Verbosity::Normal);
        display.meshingMessage("Meshing solid 1 / 1", 0);
    }
    ASSERT_FALSE(out.str().empty());
    // Destroying the display while a bar is shown ends its line, so later output starts on a fresh
    // one.
    EXPECT_EQ(out.str().back(), '\n');
}

TEST(ProgressDisplay, QuietShowsNothingAndVerboseShowsDetails)
{
    // Quiet hides everything on both kinds of output, including messages that come through the
    // reporter.
    for (bool terminal : {false, true}) {
        std::ostringstream out;
        {
            auto display = displayOn(out, terminal, Verbosity::Quiet);
            display.phase("Reading");
            display.detail("Sizes");
            display.reporter()->postMessage("Meshing solid 1 / 1");
        }
        EXPECT_EQ(out.str(), "") << terminal;
    }
    std::ostringstream out;
    {
        auto display = displayOn(out, false, Verbosity::Verbose);
        display.detail("Sizes: maxh 1");
    }
    // Details appear only at Verbose, indented by two spaces.
    EXPECT_EQ(out.str(), "  Sizes: maxh 1\n");
}
