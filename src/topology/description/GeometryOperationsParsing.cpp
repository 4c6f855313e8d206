#include "topology/description/GeometryData.h"

#include "tavin_exception.h"
#include "topology/description/DescriptionLimits.h"

// The member "operate" of a description asks for operations that build or
// change its geometry. Each is bound here to this description with the
// argument values of its element (copied now: the JSON object does not
// outlive construction); the main constructor runs them.

void GeometryData::parseOperations(const nlohmann::json& description)
{
    if (description.is_object() && description.contains("operate")) {
        const nlohmann::json& operate = description.at("operate");
        // Only an "operate" object can schedule a partition, through its key.
        bool scheduledPartition = operate.is_object() && operate.contains("partition");
        for (const nlohmann::json& element : operate)
            parseOperation(element, scheduledPartition);
    }
    if (description.is_object() && description.contains("variables"))
        variables = description.at("variables");
}

void GeometryData::parseOperation(const nlohmann::json& element, bool scheduledPartition)
{
    std::string function = element.at("function").get<std::string>();
    if (function == "partition") {
        if (scheduledPartition)
            operations.push_back([this] { partition(); });
    } else if (function == "addAir") {
        double padding = readBoundedDoubleMember(element, "padding", 0.0, 0.0, descriptionLimits::maxPadding);
        std::vector<std::string> terminals;
        if (element.contains("terminals")) {
            for (const nlohmann::json& terminal : element.at("terminals"))
                terminals.push_back(terminal.at("name").get<std::string>());
        }
        operations.push_back([this, padding, terminals] { addAir(padding, terminals); });
    } else if (function == "readCADfiles") {
        auto fileNames = element.at("fileNames").get<std::vector<std::string>>();
        // Every import replaces the entities, so a second one would silently
        // drop the geometry of the first.
        if (!importOperations.empty())
            throw tavin_exception("Only one readCADfiles operation can be given; please list all CAD files in "
                                  "its fileNames");
        importOperations.push_back([this, fileNames] { readCADfiles(fileNames); });
        groupMode = GroupMode::GROUPS_FROM_ALL_ENTITIES;
    } else if (function == "scale") {
        double factor = element.at("scale").get<double>();
        requireBoundedValue("scale", factor, descriptionLimits::minScale, descriptionLimits::maxScale);
        operations.push_back([this, factor] { scale(factor); });
    } else {
        // A misspelt operation ("partitoin") would otherwise leave the
        // geometry silently unchanged.
        throw tavin_exception("Unknown geometry operation \"" + function
                              + "\"; known operations: partition, addAir, readCADfiles, scale");
    }
}
