/*
 * Checks FrontendMessage, the record exchanged with the front end, in both directions. It covers
 * the JSON text for each message type and status, the errors raised when data is not JSON or not
 * UTF-8, reading a message back from incoming JSON, and merging object data. ProgressReporter is
 * checked as the sender that clamps percentages and hands log messages to a callback. The expected
 * strings rely on JSON keys being written in sorted order.
 */
#include "misc/FrontendMessage.h"
#include "misc/ProgressReporter.h"

#include <gtest/gtest.h>

using nlohmann::json;

TEST(FrontendMessage, DefaultIsEmptyInfoLog)
{
    // A default message is an info log with empty text addressed to "gui"; filled stays false
    // until a message is read from JSON.
    FrontendMessage message;
    EXPECT_FALSE(message.filled);
    EXPECT_EQ(message.toJsonString(), R"({"level":"info","message":"","sendTo":"gui","type":"log"})");
}

TEST(FrontendMessage, JsonFormOfEveryType)
{
    struct Case
    {
        FrontendMessage message;
        std::string expected;
    };
    FrontendMessage call;
    call.type = MessageType::CALL;
    call.function = "showMesh";
    call.guid = "g1";
    call.arg1 = "box.msh";
    call.sendTo = "viewer";
    // Out-of-range enum values made by casts show which key the serialiser drops: a bad level
    // loses "level", a bad status loses "status" and the data, and a bad type yields JSON null.
    FrontendMessage badLevel(static_cast<LogLevel>(7), MessageType::LOG, "x");
    FrontendMessage badType(MessageStatus::SUCCESS, static_cast<MessageType>(9), "x");
    FrontendMessage badStatus(static_cast<MessageStatus>(5), MessageType::RESPONSE, "x", "g");

    // A successful response embeds its data parsed as JSON, while an error response carries it as
    // "message" text. Progress data stays a plain string even when it looks like JSON, and UTF-8
    // text is written as raw bytes rather than escapes.
    std::vector<Case> cases = {
        {FrontendMessage(MessageStatus::SUCCESS, MessageType::RESPONSE, "[1,2]", "g1"),
         R"({"data":[1,2],"guid":"g1","sendTo":"gui","status":"success","type":"response"})"},
        {FrontendMessage(MessageStatus::ERROR, MessageType::RESPONSE, "failed here", "g2"),
         R"({"guid":"g2","message":"failed here","sendTo":"gui","status":"error","type":"response"})"},
        {badStatus, R"({"guid":"g","sendTo":"gui","type":"response"})"},
        {FrontendMessage(LogLevel::WARN, MessageType::LOG, "careful"),
         R"({"level":"warn","message":"careful","sendTo":"gui","type":"log"})"},
        {FrontendMessage(LogLevel::ERROR, MessageType::LOG, "Ümlaut"),
         "{\"level\":\"error\",\"message\":\"\xC3\x9Cmlaut\",\"sendTo\":\"gui\",\"type\":\"log\"}"},
        {badLevel, R"({"message":"x","sendTo":"gui","type":"log"})"},
        {call, R"({"arg1":"box.msh","function":"showMesh","guid":"g1","sendTo":"viewer","type":"call"})"},
        {FrontendMessage(MessageStatus::SUCCESS, MessageType::PROGRESS, R"({"p":5})", "g3"),
         R"({"data":"{\"p\":5}","guid":"g3","sendTo":"gui","type":"progress"})"},
        {FrontendMessage(MessageStatus::SUCCESS, MessageType::WAIT, "", "g4"),
         R"({"guid":"g4","sendTo":"gui","type":"wait"})"},
        {badType, "null"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.message.toJsonString(), c.expected);
}

TEST(FrontendMessage, ResponseDataMustBeJson)
{
    FrontendMessage empty(MessageStatus::SUCCESS, MessageType::RESPONSE, "", "g");
    // Response data is parsed, so an empty string is a parse error; bytes that are not UTF-8 fail
    // only when the text is written.
    EXPECT_THROW(empty.toJsonString(), json::parse_error);
    FrontendMessage invalidUtf8(LogLevel::INFO, MessageType::LOG, std::string("\xFF\xFE"));
    EXPECT_THROW(invalidUtf8.toJsonString(), json::type_error);
}

TEST(FrontendMessage, ReadingIncoming)
{
    // Incoming "command" fills function and "message" fills data; the level keeps its default.
    FrontendMessage full(json::parse(R"({"guid":"a","command":"mesh","status":"success","message":"m"})"));
    EXPECT_EQ(full.guid, "a");
    EXPECT_EQ(full.function, "mesh");
    EXPECT_EQ(full.status, MessageStatus::SUCCESS);
    EXPECT_EQ(full.data, "m");
    EXPECT_EQ(full.level, LogLevel::INFO);
    EXPECT_TRUE(full.filled);

    // Both "failed" and a missing status map to ERROR.
    FrontendMessage failed(json::parse(R"({"status":"failed"})"));
    EXPECT_EQ(failed.status, MessageStatus::ERROR);

    // An empty object, an array or a bare string leaves every text field empty without throwing.
    for (const char* text : {"{}", "[1,2]", "\"text\""}) {
        FrontendMessage none(json::parse(text));
        EXPECT_EQ(none.status, MessageStatus::ERROR);
        EXPECT_EQ(none.guid, "");
        EXPECT_EQ(none.function, "");
        EXPECT_EQ(none.data, "");
    }
    // A key that is present with the wrong JSON type throws instead of being skipped.
    EXPECT_THROW(FrontendMessage(json::parse(R"({"guid":5})")), json::type_error);
    EXPECT_THROW(FrontendMessage(json::parse(R"({"status":null})")), json::type_error);
}

TEST(FrontendMessage, MergeData)
{
    FrontendMessage first(MessageStatus::SUCCESS, MessageType::RESPONSE, R"({"a":1,"b":2})");
    // Object data is merged key by key, the argument's values replacing equal keys: b goes from 2
    // to 3.
    first.mergeData(FrontendMessage(MessageStatus::SUCCESS, MessageType::RESPONSE, R"({"b":3,"c":4})"));
    EXPECT_EQ(first.data, R"({"a":1,"b":3,"c":4})");

    FrontendMessage array(MessageStatus::SUCCESS, MessageType::RESPONSE, "[1]");
    try {
        // Merging into array data fails inside the JSON library's update().
        array.mergeData(first);
        FAIL();
    } catch (const json::type_error& error) {
        EXPECT_EQ(error.id, 312);
        EXPECT_NE(std::string(error.what()).find("cannot use update() with array"), std::string::npos);
    }
}

TEST(ProgressReporter, PercentIsClamped)
{
    ProgressReporter reporter;
    // Values above 100 are stored as 100 and values below 0 as 0; the bounds themselves pass
    // unchanged.
    for (auto [given, stored] : std::vector<std::pair<int, int>>{{150, 100}, {-5, 0}, {42, 42}, {100, 100}, {0, 0}}) {
        reporter.reportPercent(given);
        EXPECT_EQ(reporter.percent, stored) << given;
    }
}

TEST(ProgressReporter, PostMessageReachesHost)
{
    std::vector<FrontendMessage> received;
    // The callback receives each posted text as an info log message.
    ProgressReporter reporter([&received](FrontendMessage message) { received.push_back(message); });
    reporter.postMessage("Meshing face Face_1");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].type, MessageType::LOG);
    EXPECT_EQ(received[0].level, LogLevel::INFO);
    EXPECT_EQ(received[0].data, "Meshing face Face_1");

    ProgressReporter deaf;
    // A reporter built without a callback holds an empty std::function, so posting throws instead
    // of dropping the text.
    EXPECT_THROW(deaf.postMessage("lost"), std::bad_function_call);
}
