#pragma once

#include <ctime>
#include <optional>
#include <string>

// The environment the system reads: the temporary folder ("TEMP", falling back
// to "TMPDIR", then "/tmp"), the application type and the configuration path.

// TEMP + "/tavin/" + "YYYY-MM-DD" for today's local date; only "/" is inserted
// when TEMP already ends in "tavin". The folder is not created.
std::string getDatedLogPrefix();

// The same prefix for a given temporary folder and date.
std::string makeDatedLogPrefix(const std::string& temp, const std::tm& date);

// "TAVIN_APP", or "" when not set.
std::string getApplicationType();

// "TAVIN_CONFIG", or no value when not set.
std::optional<std::string> getConfigPath();
