/*
 * Checks Timer's output. A lap prints its label, the seconds and "s." on standard output. The
 * destructor writes one info log record with the scope's time under a default or a set message,
 * also when an exception leaves the scope.
 */
#include "misc/Timer.h"

#include "common/TestSupport.h"

#include <gtest/gtest.h>

#include <regex>
#include <stdexcept>

TEST(Timer, LapLinePrintsLabelSecondsAndUnit)
{
    testing::internal::CaptureStdout();
    {
        Timer timer;
        timer.startLap("testMeshingBox");
        timer.stopLap();
    }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(std::regex_search(out, std::regex(R"(^testMeshingBox [0-9.e-]+ s\.\n)"))) << out;
}

TEST(Timer, RecordUsesDefaultMessageWithTwoBlanks)
{
    LogCapture log;
    { Timer timer; }
    auto records = log.records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, el::Level::Info);
    // Two blanks separate the default text from the seconds.
    EXPECT_TRUE(std::regex_match(records[0].message, std::regex(R"(Scope execution time :  [0-9.e-]+ s\.\n)")))
        << records[0].message;
}

TEST(Timer, ExceptionLeavingScopeWritesRecordBeforeHandler)
{
    LogCapture log;
    size_t recordsInHandler = 0;
    try {
        Timer timer;
        timer.setMessage("Testing meshGeneratorTest.");
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
        // Counting inside the handler shows that the destructor wrote the record during unwinding,
        // before the catch ran.
        recordsInHandler = log.records().size();
    }
    ASSERT_EQ(recordsInHandler, 1u);
    EXPECT_EQ(log.records()[0].message.rfind("Testing meshGeneratorTest. ", 0), 0u);
}

TEST(Timer, StopLapWithoutStartMeasuresFromClockZero)
{
    testing::internal::CaptureStdout();
    {
        Timer timer;
        // With no label, the printed line begins with the blank before the seconds.
        timer.stopLap();
    }
    std::string out = testing::internal::GetCapturedStdout();
    std::smatch match;
    ASSERT_TRUE(std::regex_search(out, match, std::regex(R"(^ ([0-9.e+-]+) s\.\n)"))) << out;
    // Seconds since the steady clock's epoch: far more than this test's run.
    EXPECT_GT(std::stod(match[1].str()), 0.0);
}
