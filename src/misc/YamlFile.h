#pragma once

#include <yaml-cpp/yaml.h>

#include <string>

// Parses a YAML file (its first document; a leading "---" document-start
// line reads as the same tree as the file without it). Raises
// tavin_exception "Could not open file: <path>" when it cannot be opened;
// parse errors are yaml-cpp's own.
YAML::Node readYamlFile(const std::string& path);
