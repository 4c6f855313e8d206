/*
 * Turns a FrontendMessage into JSON text whose shape depends on its type, reads incoming JSON
 * messages back, and merges data objects. Each message type has its own builder that fills an
 * nlohmann::json object, and toJsonString picks the builder by type and dumps the result. With the
 * default object map, keys come out sorted.
 */
#include "FrontendMessage.h"

using nlohmann::json;

namespace {

std::string stringMember(const json& object, const char* key)
{
    // A missing key or a non-object gives ""; a present key that holds a non-string makes get
    // throw nlohmann's type_error.
    if (!object.is_object() || !object.contains(key))
        return std::string();
    return object.at(key).get<std::string>();
}

json responseJson(const FrontendMessage& message)
{
    json out;
    out["type"] = "response";
    out["guid"] = message.guid;
    out["sendTo"] = "gui";
    if (message.status == MessageStatus::SUCCESS) {
        out["status"] = "success";
        // Parsed rather than stored as a string, so the data object is nested inside the response;
        // text that is not JSON throws a parse error here.
        out["data"] = json::parse(message.data);
    } else if (message.status == MessageStatus::ERROR) {
        out["status"] = "error";
        out["message"] = message.data;
    }
    return out;
}

json logJson(const FrontendMessage& message)
{
    static const char* const levelNames[] = {"error", "warn", "info", "debug"};
    json out;
    out["type"] = "log";
    out["sendTo"] = "gui";
    auto level = static_cast<int32_t>(message.level);
    // A level outside 0..3 leaves out the "level" key, and the message is still sent.
    if (level >= 0 && level <= 3)
        out["level"] = levelNames[level];
    out["message"] = message.data;
    return out;
}

json callJson(const FrontendMessage& message)
{
    json out;
    out["type"] = "call";
    out["function"] = message.function;
    out["guid"] = message.guid;
    out["arg1"] = message.arg1;
    out["sendTo"] = message.sendTo;
    return out;
}

json guiJson(const FrontendMessage& message, const char* type)
{
    json out;
    out["type"] = type;
    out["sendTo"] = "gui";
    out["guid"] = message.guid;
    return out;
}

} // namespace

FrontendMessage::FrontendMessage(MessageStatus status, MessageType type, const std::string& data)
    : status(status), type(type), data(data), filled(true)
{
}

FrontendMessage::FrontendMessage(MessageStatus status, MessageType type, const std::string& data,
                                 const std::string& guid)
    : status(status), type(type), guid(guid), data(data), filled(true)
{
}

FrontendMessage::FrontendMessage(LogLevel level, MessageType type, const std::string& text)
    : level(level), type(type), data(text), filled(true)
{
}

FrontendMessage::FrontendMessage(const json& incoming)
    : guid(stringMember(incoming, "guid")),
      data(stringMember(incoming, "message")),
      filled(true)
{
    function = stringMember(incoming, "command");
    // Any status other than "success", including a missing one, reads as ERROR; type keeps its
    // default, LOG.
    status = stringMember(incoming, "status") == "success" ? MessageStatus::SUCCESS : MessageStatus::ERROR;
}

std::string FrontendMessage::toJsonString() const
{
    // A type outside the enum matches no case, so out stays null and the text is "null".
    json out;
    switch (type) {
    case MessageType::RESPONSE:
        out = responseJson(*this);
        break;
    case MessageType::LOG:
        out = logJson(*this);
        break;
    case MessageType::CALL:
        out = callJson(*this);
        break;
    case MessageType::PROGRESS:
        out = guiJson(*this, "progress");
        out["data"] = data;
        break;
    case MessageType::WAIT:
        out = guiJson(*this, "wait");
        break;
    }
    return out.dump();
}

void FrontendMessage::mergeData(const FrontendMessage& other)
{
    // Both data strings must be JSON text, and this one must be an object or null. The update is
    // shallow: {"a":1,"b":{"x":1}} updated with {"b":{"y":2}} gives {"a":1,"b":{"y":2}}.
    json merged = json::parse(data);
    merged.update(json::parse(other.data));
    data = merged.dump();
}
