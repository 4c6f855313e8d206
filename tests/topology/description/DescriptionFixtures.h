#pragma once

// Geometries and description objects for the geometry-description tests.

#include "topology/ShapeFixtures.h"
#include "topology/ShapeAlgorithms/ShapeFusion.h"
#include "topology/TopoEntity.h"

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace description_fixtures {

using NamedShape = std::pair<std::string, TopoDS_Shape>;

// The unit cube and the cube next to it along x, fused: two solids sharing
// one face, named "Solid_1", "Solid_2" and "Face_1".."Face_11" (distinct
// sub-shapes in map order), the shared face named in `sharedFace`.
struct TwoBoxes
{
    std::vector<NamedShape> solids;
    std::vector<NamedShape> faces;
    std::string sharedFace;
};

inline TwoBoxes twoTouchingBoxes()
{
    TopTools_ListOfShape boxes;
    boxes.Append(fixtures::box(1, 1, 1));
    boxes.Append(fixtures::box(1, 1, 1, 1, 0, 0));
    TopoDS_Shape fused = fuseShapes(boxes);
    TwoBoxes result;
    TopTools_IndexedMapOfShape solids, faces;
    TopExp::MapShapes(fused, TopAbs_SOLID, solids);
    TopExp::MapShapes(fused, TopAbs_FACE, faces);
    for (int i = 1; i <= solids.Extent(); ++i)
        result.solids.emplace_back("Solid_" + std::to_string(i), solids(i));
    for (int j = 1; j <= faces.Extent(); ++j) {
        result.faces.emplace_back("Face_" + std::to_string(j), faces(j));
        int owners = 0;
        for (int i = 1; i <= solids.Extent(); ++i) {
            TopTools_IndexedMapOfShape own;
            TopExp::MapShapes(solids(i), TopAbs_FACE, own);
            owners += own.Contains(faces(j)) ? 1 : 0;
        }
        if (owners == 2)
            result.sharedFace = "Face_" + std::to_string(j);
    }
    return result;
}

// A unit cube with an extra square face inside it at z = 0.5, oriented
// INTERNAL.
inline TopoDS_Shape boxWithInternalFace()
{
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (const TopoDS_Shape& face : fixtures::subShapes(fixtures::box(1, 1, 1), TopAbs_FACE))
        builder.Add(shell, face);
    TopoDS_Shape inner = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(0, 0, 0.5), gp::DZ()), 0.2, 0.8, 0.2, 0.8).Shape();
    builder.Add(shell, inner.Oriented(TopAbs_INTERNAL));
    TopoDS_Solid solid;
    builder.MakeSolid(solid);
    builder.Add(solid, shell);
    return solid;
}

// Writes every shape's BREP file below folder (as a description keeps them)
// and returns the entity records; ids are written only when withIds.
inline nlohmann::json savedRecords(const std::string& folder, const std::vector<NamedShape>& shapes,
                                   bool withIds = true, int firstId = 1)
{
    std::filesystem::create_directories(folder + "/geometry/raw");
    nlohmann::json records = nlohmann::json::array();
    int id = firstId;
    for (const auto& [name, shape] : shapes) {
        TopoEntity entity(shape, name, id++);
        entity.saveBrep(folder);
        nlohmann::json record = entity.toJson();
        if (!withIds)
            record.erase("id");
        records.push_back(record);
    }
    return records;
}

// The smallest description object: no entities, no mesh.
inline nlohmann::json emptyDescription()
{
    return nlohmann::json{{"solids", nlohmann::json::array()},
                          {"faces", nlohmann::json::array()},
                          {"edges", nlohmann::json::array()},
                          {"hasMeshData", false}};
}

// The two boxes as a description object whose BREP files are in folder:
// solids with ids 1, 2 and faces 3..13.
inline nlohmann::json twoBoxesDescription(const std::string& folder, const TwoBoxes& boxes)
{
    nlohmann::json description = emptyDescription();
    description["solids"] = savedRecords(folder, boxes.solids, true, 1);
    description["faces"] = savedRecords(folder, boxes.faces, true, 3);
    return description;
}

inline nlohmann::json groupRecord(const std::string& name, const std::vector<std::string>& entities)
{
    return nlohmann::json{{"name", name}, {"entities", entities}};
}

inline std::vector<std::string> names(const std::vector<NamedShape>& shapes)
{
    std::vector<std::string> result;
    for (const auto& shape : shapes)
        result.push_back(shape.first);
    return result;
}

template <class GroupList>
std::vector<std::string> groupNames(const GroupList& groups)
{
    std::vector<std::string> result;
    for (const auto& group : groups)
        result.push_back(group->getName());
    return result;
}

} // namespace description_fixtures
