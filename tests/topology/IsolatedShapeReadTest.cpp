/*
 * Tests readShapeInChild, which runs a reader callback in a child process and hands back its
 * ShapeReadOutcome: a shape, a refusal and a notice. A shape built in the child must arrive with
 * the same shape and volume. Exceptions become refusals. A signal, an early exit or a run past the
 * timeout each become a refusal naming the file and the cause. The death test checks that the
 * child's crash does not set off a SIGSEGV handler installed in the host.
 */
#include "topology/ShapeAlgorithms/IsolatedShapeRead.h"

#include "ShapeFixtures.h"
#include "common/TestSupport.h"
#include "topology/ShapeAlgorithms/ShapeMeasures.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"

#include <Standard_OutOfRange.hxx>

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

using namespace fixtures;

// Every way a reader in the child can end, and what the caller gets.
TEST(IsolatedShapeRead, OutcomesOfTheChild)
{
    const TopoDS_Shape part = bossPlate(3);
    // The reader returns a ready-made shape, so the checks compare it and its volume with the
    // original to show nothing was lost on the way back.
    ShapeReadOutcome read = readShapeInChild("part.step", [&] { return ShapeReadOutcome{part, "", ""}; });
    EXPECT_TRUE(read.refusal.empty());
    EXPECT_TRUE(isSameShape(read.shape, part));
    EXPECT_NEAR(getVolume(read.shape), getVolume(part), 1e-9 * getVolume(part));

    // Each case pairs a reader with the refusal and notice the caller must see. The shape is null
    // in every case.
    const struct
    {
        const char* what;
        std::function<ShapeReadOutcome()> reader;
        std::string refusal;
        std::string notice;
    } cases[] = {
        {"refusal", [] { return ShapeReadOutcome{TopoDS_Shape(), "bad file", ""}; }, "bad file", ""},
        {"empty shape with a notice", [] { return ShapeReadOutcome{TopoDS_Shape(), "", "nothing read"}; }, "",
         "nothing read"},
        {"OCCT failure", []() -> ShapeReadOutcome { throw Standard_OutOfRange("index 7"); },
         "Standard_OutOfRange: index 7", ""},
        {"standard exception", []() -> ShapeReadOutcome { throw std::runtime_error("no memory"); }, "no memory", ""},
        {"crash", []() -> ShapeReadOutcome {
             // This return only satisfies the lambda's return type. The expected "crashed" refusal
             // shows the signal ends the child first.
             std::raise(SIGSEGV);
             return {};
         },
         "Could not read CAD file part.step: the reader crashed (Segmentation fault)", ""},
        {"exit without an answer", []() -> ShapeReadOutcome { _exit(3); },
         "Could not read CAD file part.step: the reader stopped unexpectedly (exit status 3)", ""},
    };
    // An OCCT exception's refusal is prefixed with its type name, a std exception gives its
    // message alone, and a notice passes through with an empty refusal.
    for (const auto& c : cases) {
        ShapeReadOutcome outcome = readShapeInChild("part.step", c.reader);
        EXPECT_TRUE(outcome.shape.IsNull()) << c.what;
        EXPECT_EQ(outcome.refusal, c.refusal) << c.what;
        EXPECT_EQ(outcome.notice, c.notice) << c.what;
    }
}

TEST(IsolatedShapeRead, HangingReaderIsKilledAtTheTimeout)
{
    // A one-second timeout against a five-minute sleep: the caller gets the timeout refusal, with
    // the limit written in seconds, and does not wait for the sleep to end.
    ShapeReadOutcome outcome = readShapeInChild(
        "slow.igs",
        [] {
            std::this_thread::sleep_for(std::chrono::minutes(5));
            return ShapeReadOutcome{};
        },
        std::chrono::seconds(1));
    EXPECT_EQ(outcome.refusal, "Could not read CAD file slow.igs: the reader did not finish within 1 s");
}

// The crash filter a host installs must not treat a crash of the reader's
// child as its own.
TEST(IsolatedShapeReadDeathTest, CrashInTheChildLeavesTheHostRunning)
{
    ScopedTempFolder temp;
    // The block runs in its own process with a handler that would exit with 42. Exit code 0 shows
    // the handler did not run and the outcome still reported the crash.
    EXPECT_EXIT(
        {
            struct sigaction action {};
            action.sa_handler = [](int) { _exit(42); };
            sigaction(SIGSEGV, &action, nullptr);
            ShapeReadOutcome outcome = readShapeInChild("x.step", []() -> ShapeReadOutcome {
                std::raise(SIGSEGV);
                return {};
            });
            _exit(outcome.refusal.find("crashed") != std::string::npos ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
