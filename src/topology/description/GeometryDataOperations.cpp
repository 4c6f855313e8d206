#include "topology/description/GeometryData.h"

#include "tavin_exception.h"
#include "topology/ShapeAlgorithms/ShapeFusion.h"

// The partition shape of a description; the operations that change the
// geometry are in GeometryOperations*.cpp.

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
