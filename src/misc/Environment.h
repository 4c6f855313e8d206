#pragma once

#include <ctime>
#include <optional>
#include <string>

// The environment the system reads: the temporary folder ("TEMP", falling back
// to "TMPDIR", then "/tmp"), the application type and the configuration path.

// TEMP + "/tavin/" + "YYYY-MM-DD" for today's local date; only "/" is inserted
// when TEMP already ends in "tavin". "TEMP/tavin/" is used as the private
// dump folder (ProcessDump.h), which is created when missing; when that
// folder is refused, the prefix lies in the fallback private folder instead
// ("TEMP/tavin-<uid>/"), and when no private folder can be had, it is the
// plain prefix (whose log then cannot be opened).
std::string getDatedLogPrefix();

// The same prefix for a given temporary folder and date.
std::string makeDatedLogPrefix(const std::string& temp, const std::tm& date);

// "TAVIN_APP", or "" when not set.
std::string getApplicationType();

// "TAVIN_CONFIG", or no value when not set.
std::optional<std::string> getConfigPath();
