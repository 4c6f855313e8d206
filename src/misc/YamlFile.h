#pragma once

#include <yaml-cpp/yaml.h>

#include <string>

// Parses a YAML file; a leading "---" line is dropped first. Raises
// tavin_exception "Could not open file: <path>" when it cannot be opened;
// parse errors are yaml-cpp's own.
YAML::Node readYamlFile(const std::string& path);
