#include "topology/description/GeometryData.h"

#include "tavin_exception.h"
#include "topology/ShapeAlgorithms/ShapeFusion.h"

// The operations of "operate" (CAD import, partition, air, scaling) bind
// member functions of the description; they are parsed here and run by the
// main constructor.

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
    bool known = function == "readCADfiles" || function == "addAir" || function == "scale"
                 || (function == "partition" && scheduledPartition);
    // Until the operations exist a description asking for one is refused:
    // going on without it would hand out a geometry the caller did not ask for.
    if (known)
        throw tavin_exception("Geometry operation " + function + " is not available");
}

void GeometryData::calculatePartition()
{
    int dimension = getDimension();
    if (dimension == 3)
        partitionShape = glueShapes(getDomainShapes(entities));
    else if (dimension == 2)
        partitionShape = fuseShapes(getDomainShapes(entities));
    else
        throw tavin_exception("Cannot calculate partition for geometryData with dimension other than 2 or 3.");
}
