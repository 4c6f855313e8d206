#pragma once

#include <nlohmann/json.hpp>

#include <string>

// Bounds on what a geometry description read from outside may hold. The
// reader walks groups recursively and hands numbers to OCCT and to int
// fields, so nesting and numeric ranges are checked before they are used:
// a group record nested 100,000 deep would overflow the stack, an id of 3e43
// does not fit an int, and a scale of 1e300 makes OCCT fail deep inside.

namespace descriptionLimits {

// Nesting of the whole JSON object of a description (objects and arrays).
constexpr int maxJsonDepth = 128;
// Groups merged from merged groups, levels of "mergedFrom".
constexpr int maxMergeDepth = 32;
// Scale factors of the "scale" operation: from nanometres to kilometres
// and back stays within them.
constexpr double minScale = 1e-9;
constexpr double maxScale = 1e9;
// Padding of the "addAir" operation, in model units.
constexpr double maxPadding = 1e9;

} // namespace descriptionLimits

// Raises tavin_exception "<what> is nested deeper than <limit> levels" when
// objects and arrays in the value nest deeper than `limit` (a scalar is
// level 0, "[]" level 1). Walks without recursion.
void requireNestingAtMost(const nlohmann::json& value, int limit, const std::string& what);

// Levels of "mergedFrom" below a group record (0 without merged groups).
// Walks without recursion.
int mergeDepth(const nlohmann::json& record);

// The record's member `key` as an int, or `fallback` when the record does not
// have it. A value that is not a number raises the JSON library's type error,
// as reading it as an int would; a number that is not a whole number within
// the int range raises tavin_exception "Geometry description value "<key>"
// must be a whole number from <min> to <max>, got <value>".
int readIntMember(const nlohmann::json& record, const std::string& key, int fallback);

// Checks the member `key` of a record as readIntMember does, when present.
void requireIntMember(const nlohmann::json& record, const std::string& key);

// The record's member `key` as a double within [low, high], or `fallback`
// when absent. A value that is not a number raises the JSON library's type
// error; NaN, infinities and values outside the range raise tavin_exception
// "Geometry description value "<key>" must be a number from <low> to <high>,
// got <value>".
double readBoundedDoubleMember(const nlohmann::json& record, const std::string& key, double fallback, double low,
                               double high);

// Raises the message of readBoundedDoubleMember for a value outside [low, high]
// (or not finite) that was given directly.
void requireBoundedValue(const std::string& key, double value, double low, double high);
