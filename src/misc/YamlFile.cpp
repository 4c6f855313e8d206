#include "YamlFile.h"

#include "tavin_exception.h"

#include <fstream>
#include <sstream>

YAML::Node readYamlFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw tavin_exception("Could not open file: " + path);
    // The whole text goes to the parser: it reads a document-start line
    // ("---") itself, and dropping any first line that merely contains those
    // three characters would lose data ("x: 1 --- y").
    std::stringstream text;
    text << file.rdbuf();
    return YAML::Load(text.str());
}
