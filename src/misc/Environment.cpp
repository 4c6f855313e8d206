#include "Environment.h"

#include "ProcessDump.h"

#include <cstdio>
#include <cstdlib>

std::string makeDatedLogPrefix(const std::string& temp, const std::tm& date)
{
    const std::string word = "tavin";
    bool endsInTavin = temp.size() >= word.size()
        && temp.compare(temp.size() - word.size(), word.size(), word) == 0;
    char day[40];
    std::snprintf(day, sizeof(day), "%d-%02d-%02d", date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
    return temp + (endsInTavin ? "/" : "/tavin/") + day;
}

std::string getDatedLogPrefix()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string temp = getTempFolder();
    std::string prefix = makeDatedLogPrefix(temp, local);
    // The log file's name is fixed, so below a shared folder it is written
    // only into the private dump folder, where nobody else can put a link
    // in its place. A TEMP named ".../tavin" is the user's own choice.
    if (prefix.compare(0, temp.size() + 7, temp + "/tavin/") != 0)
        return prefix;
    const std::string folder = getPrivateDumpFolder();
    return folder.empty() ? prefix : folder + prefix.substr(temp.size() + 7);
}

std::string getApplicationType()
{
    const char* value = std::getenv("TAVIN_APP");
    return value ? std::string(value) : std::string();
}

std::optional<std::string> getConfigPath()
{
    const char* value = std::getenv("TAVIN_CONFIG");
    if (!value)
        return std::nullopt;
    return std::string(value);
}
