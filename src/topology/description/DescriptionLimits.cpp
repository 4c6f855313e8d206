/*
 * Walks untrusted JSON iteratively with explicit stacks, so deep nesting cannot exhaust the call
 * stack. It also converts members to int or double only after range checks. Failures raise
 * tavin_exception with the member's key and the offending value; values that are not numbers go to
 * the JSON library's own conversion.
 */
#include "topology/description/DescriptionLimits.h"

#include "tavin_exception.h"

#include <climits>
#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

namespace {

std::string numberText(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

} // namespace

void requireNestingAtMost(const nlohmann::json& value, int limit, const std::string& what)
{
    // Holds (value, depth) pairs in place of recursion; the root starts at depth 0.
    std::vector<std::pair<const nlohmann::json*, int>> pending{{&value, 0}};
    while (!pending.empty()) {
        auto [current, depth] = pending.back();
        pending.pop_back();
        if (!current->is_structured())
            continue;
        // A structured value at depth d counts as level d + 1. With limit 1, "[[1]]" passes the
        // outer array (level 1) but throws at the inner one (level 2).
        if (depth + 1 > limit)
            throw tavin_exception(what + " is nested deeper than " + std::to_string(limit) + " levels");
        for (const nlohmann::json& member : *current)
            pending.emplace_back(&member, depth + 1);
    }
}

int mergeDepth(const nlohmann::json& record)
{
    int deepest = 0;
    std::vector<std::pair<const nlohmann::json*, int>> pending{{&record, 0}};
    while (!pending.empty()) {
        auto [current, depth] = pending.back();
        pending.pop_back();
        // Depth is counted for every pushed part, even one that is not an object, so a single
        // merged level gives 1.
        deepest = std::max(deepest, depth);
        if (!current->is_object() || !current->contains("mergedFrom"))
            continue;
        const nlohmann::json& parts = current->at("mergedFrom");
        // A "mergedFrom" that is not an array adds no levels rather than failing.
        if (!parts.is_array())
            continue;
        for (const nlohmann::json& part : parts)
            pending.emplace_back(&part, depth + 1);
    }
    return deepest;
}

int readIntMember(const nlohmann::json& record, const std::string& key, int fallback)
{
    if (!record.is_object() || !record.contains(key))
        return fallback;
    const nlohmann::json& value = record.at(key);
    if (value.is_number_integer()) {
        // Unsigned values are compared as unsigned, because reading a value above the long long
        // range as long long would not give its true size.
        bool fits = value.is_number_unsigned() ? value.get<unsigned long long>() <= INT_MAX
                                               : value.get<long long>() >= INT_MIN && value.get<long long>() <= INT_MAX;
        if (fits)
            return value.get<int>();
    } else if (value.is_number_float()) {
        double number = value.get<double>();
        // 3.0 is accepted as 3, while 3.5, 3e43 and NaN fall through to the exception.
        if (std::isfinite(number) && number == std::floor(number) && number >= INT_MIN && number <= INT_MAX)
            return static_cast<int>(number);
    } else {
        // Non-numbers go to the JSON library's int conversion and get its behaviour.
        return value.get<int>(); // the JSON library's type error
    }
    throw tavin_exception("Geometry description value \"" + key + "\" must be a whole number from "
                          + std::to_string(INT_MIN) + " to " + std::to_string(INT_MAX) + ", got " + value.dump());
}

void requireIntMember(const nlohmann::json& record, const std::string& key)
{
    // The value is discarded; only the check, with its exceptions, matters.
    readIntMember(record, key, 0);
}

void requireBoundedValue(const std::string& key, double value, double low, double high)
{
    // Written as a negated conjunction so that NaN, which fails every comparison, is refused too.
    if (!(value >= low && value <= high))
        throw tavin_exception("Geometry description value \"" + key + "\" must be a number from " + numberText(low)
                              + " to " + numberText(high) + ", got " + numberText(value));
}

double readBoundedDoubleMember(const nlohmann::json& record, const std::string& key, double fallback, double low,
                               double high)
{
    if (!record.is_object() || !record.contains(key))
        return fallback;
    // The JSON library does the conversion, so a string raises its type error before the range
    // check.
    double value = record.at(key).get<double>();
    requireBoundedValue(key, value, low, high);
    return value;
}
