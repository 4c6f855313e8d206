#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

enum class MessageStatus : int32_t { SUCCESS = 0, ERROR = 1 };
enum class LogLevel : int32_t { ERROR = 0, WARN = 1, INFO = 2, DEBUG = 3 };
enum class MessageType : int32_t { RESPONSE = 0, LOG = 1, CALL = 2, PROGRESS = 3, WAIT = 4 };

// One message between the back end and its front end: a response, a log line,
// a call of a front-end function, progress data or a wait notice. Its JSON
// text is what travels; how it travels is the host's business.
class FrontendMessage
{
public:
    FrontendMessage() = default;
    FrontendMessage(MessageStatus status, MessageType type, const std::string& data);
    FrontendMessage(MessageStatus status, MessageType type, const std::string& data, const std::string& guid);
    FrontendMessage(LogLevel level, MessageType type, const std::string& text);
    // An incoming message: "guid", "command", "status" and "message" are read;
    // a present key must hold a string. Reads as a filled LOG message.
    explicit FrontendMessage(const nlohmann::json& incoming);

    // Compact JSON text, members in ascending key order. A successful
    // response's data must itself be JSON text (parse error otherwise).
    std::string toJsonString() const;

    // data = JSON merge of both messages' data objects (the other's members win).
    void mergeData(const FrontendMessage& other);

    MessageStatus status = MessageStatus::SUCCESS;
    LogLevel level = LogLevel::INFO;
    MessageType type = MessageType::LOG;
    std::string function;
    std::string sendTo;
    std::string guid;
    std::string arg1;
    std::string data;
    bool filled = false;
};
