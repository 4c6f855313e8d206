#include "topology/description/GeometryData.h"

#include "tavin_exception.h"
#include "topology/AirRegions.h"
#include "topology/ShapeAlgorithms/ShapeFusion.h"
#include "topology/ShapeAlgorithms/ShapeGeometry.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"
#include "topology/description/DescriptionLimits.h"
#include "topology/description/GeometryOperations.h"

#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>


// The operations that rebuild the entities from one fused shape (CAD import,
// partition) or change their geometry in place (scaling).

namespace {

// Which relation rules a renumbering records.
constexpr int faceSolidRelations = 3;
constexpr int edgeFaceRelations = 2;

// Records that each part (face, edge) of a whole (solid, face) bounds it, by
// OCCT identity: the parts of a fused shape are shared between the wholes.
void relateParts(GeometryData::Relations& relations, const TopTools_IndexedMapOfShape& wholes,
                 const std::string& wholePrefix, const TopTools_IndexedMapOfShape& parts,
                 const std::string& partPrefix, TopAbs_ShapeEnum partType)
{
    for (int j = 1; j <= parts.Extent(); ++j)
        relations[partPrefix + std::to_string(j)].clear();
    for (int k = 1; k <= wholes.Extent(); ++k)
        relations[wholePrefix + std::to_string(k)].clear();
    for (int k = 1; k <= wholes.Extent(); ++k) {
        std::string whole = wholePrefix + std::to_string(k);
        for (TopExp_Explorer explorer(wholes(k), partType); explorer.More(); explorer.Next()) {
            int j = parts.FindIndex(explorer.Current());
            if (j == 0)
                continue;
            std::string part = partPrefix + std::to_string(j);
            relations[whole].push_back(part);
            relations[part].push_back(whole);
        }
    }
}

} // namespace

void GeometryData::renumberEntities(const TopoDS_Shape& fused, int relationDimension)
{
    TopTools_IndexedMapOfShape edges, faces, solids;
    TopExp::MapShapes(fused, TopAbs_EDGE, edges);
    TopExp::MapShapes(fused, TopAbs_FACE, faces);
    TopExp::MapShapes(fused, TopAbs_SOLID, solids);
    const int edgeCount = edges.Extent();
    const int faceCount = faces.Extent();
    for (int i = 1; i <= edgeCount; ++i)
        addEntity(std::make_shared<TopoEntity>(edges(i), "Edge_" + std::to_string(i), i));
    for (int j = 1; j <= faceCount; ++j)
        addEntity(std::make_shared<TopoEntity>(faces(j), "Face_" + std::to_string(j), edgeCount + j));
    for (int k = 1; k <= solids.Extent(); ++k)
        addEntity(std::make_shared<TopoEntity>(solids(k), "Solid_" + std::to_string(k), edgeCount + faceCount + k));

    if (relationDimension == faceSolidRelations)
        relateParts(relations, solids, "Solid_", faces, "Face_", TopAbs_FACE);
    else if (relationDimension == edgeFaceRelations)
        relateParts(relations, faces, "Face_", edges, "Edge_", TopAbs_EDGE);
}

void GeometryData::readCADfiles(const std::vector<std::string>& fileNames)
{
    TopTools_ListOfShape shapes;
    for (const std::string& fileName : fileNames) {
        TopoDS_Shape shape = importCadFile(workingDirectory, fileName);
        for (const TopoDS_Shape& part : mappedSubShapes(shape, getMainShapeType(shape)))
            shapes.Append(part);
    }
    TopoDS_Shape fused = fuseOrNull(shapes);
    if (fused.IsNull())
        throw tavin_exception("No geometry was imported: no CAD file given or the imported shapes could not be "
                              "fused");
    partitionShape = fused;
    // The import defines the whole geometry: entities and relations of an
    // earlier state would clash with the new names and ids.
    entities.clear();
    relations.clear();
    if (int contents = TopoEntity::dimensionOf(fused))
        dimension = contents;
    renumberEntities(fused, dimension);
    shapeChanged = true;
    saveEntities();
}

void GeometryData::partition()
{
    int currentDimension = getDimension();
    TopoDS_Shape fused = fuseOrNull(getDomainShapes(entities));
    if (fused.IsNull())
        throw tavin_exception("Cannot partition geometry: there are no domain entities to fuse");
    entities.clear();
    // A planar geometry relates its faces through their edges; face/solid
    // rules would leave every face without neighbours, and its boundaries
    // without domains.
    renumberEntities(fused, currentDimension == edgeFaceRelations ? edgeFaceRelations : faceSolidRelations);
    shapeChanged = true;
    saveEntities();
}

void GeometryData::scale(double factor)
{
    requireBoundedValue("scale", factor, descriptionLimits::minScale, descriptionLimits::maxScale);
    for (const auto& entity : entities) {
        if (entity->isPrimary())
            entity->setShape(scaleShape(entity->getShape(), factor));
    }
    saveEntities();
    for (const auto& boundary : boundaries)
        boundary->update();
    for (const auto& domain : domains)
        domain->update();
    calculatePartition();
}
