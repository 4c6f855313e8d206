#include "YamlFile.h"

#include "tavin_exception.h"

#include <fstream>
#include <sstream>

YAML::Node readYamlFile(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw tavin_exception("Could not open file: " + path);
    std::string firstLine;
    std::getline(file, firstLine);
    if (firstLine.find("---") == std::string::npos) {
        file.clear();
        file.seekg(0);
    }
    std::stringstream rest;
    rest << file.rdbuf();
    return YAML::Load(rest.str());
}
