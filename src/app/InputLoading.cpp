/*
 * Turns checked input paths into a shape, a geometry description or a mesh, raising each reader's
 * exceptions again as CommandError failures prefixed with the path. readCadInputs reads each file
 * through readCadInput, keeps the parts of the highest dimension found, and joins several parts
 * with prepareForMeshing.
 */
#include "app/InputLoading.h"

#include "app/CommandError.h"
#include "app/StreamCapture.h"
#include "mesh/model/Mesh.h"
#include "topology/ShapeAlgorithms/CadFiles.h"
#include "topology/ShapeAlgorithms/ShapePreparation.h"
#include "topology/TopoEntity.h"
#include "topology/description/GeometryData.h"

#include <BRep_Builder.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

TopoDS_Shape readShape(const std::string& path, InputKind kind)
{
    switch (kind) {
    case InputKind::Step: {
        // The reader says on standard error when it cannot read the file;
        // the command says it in its own words below.
        StreamCapture quiet(std::cerr);
        // quiet lives until the function returns, so it covers the whole read, whether the read
        // succeeds or throws.
        return readStepFile(path);
    }
    case InputKind::Iges:
        return readIgesFile(path);
    case InputKind::Brep: {
        TopTools_ListOfShape shapes;
        readBrepFile(shapes, path);
        // Only the first shape of the file is used; an empty list gives a null shape, which
        // readCadInput then rejects as empty.
        return shapes.IsEmpty() ? TopoDS_Shape() : shapes.First();
    }
    default:
        throw CommandError::failure(path + ": not a CAD file");
    }
}

// The dimension of the highest sub-shapes (TopoEntity's rule, which looks
// into the shells and compsolids CAD files hand over), 0 for no shape.
int contentDimension(const TopoDS_Shape& shape)
{
    return shape.IsNull() ? 0 : TopoEntity::dimensionOf(shape);
}

TopAbs_ShapeEnum partTypeOf(int dimension)
{
    // Any dimension below 2 collects edges.
    return dimension == 3 ? TopAbs_SOLID : dimension == 2 ? TopAbs_FACE : TopAbs_EDGE;
}

} // namespace

TopoDS_Shape readCadInput(const std::string& path, InputKind kind)
{
    TopoDS_Shape shape;
    try {
        shape = readShape(path, kind);
    } catch (const std::exception& error) {
        throw CommandError::failure(path + ": " + error.what());
    }
    if (contentDimension(shape) == 0)
        throw CommandError::failure(path + ": no solid, face or edge could be read");
    return shape;
}

TopoDS_Shape readCadInputs(const std::vector<std::string>& paths, const std::vector<InputKind>& kinds)
{
    std::vector<TopoDS_Shape> shapes;
    int dimension = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        shapes.push_back(readCadInput(paths[i], kinds[i]));
        // The highest dimension over all files decides what is collected. For example, a.step with
        // two solids and b.step with one face give 3, so only the two solids are kept and the face
        // is dropped.
        dimension = std::max(dimension, contentDimension(shapes.back()));
    }
    TopTools_IndexedMapOfShape parts;
    for (const auto& shape : shapes)
        TopExp::MapShapes(shape, partTypeOf(dimension), parts);
    if (parts.Extent() == 1)
        return parts(1);
    BRep_Builder builder;
    TopoDS_Compound collected;
    builder.MakeCompound(collected);
    for (int i = 1; i <= parts.Extent(); ++i)
        builder.Add(collected, parts(i));
    try {
        return prepareForMeshing(collected);
    } catch (const std::exception& error) {
        throw CommandError::failure("the parts of the input could not be joined: " + std::string(error.what()));
    }
}

std::shared_ptr<GeometryData> readDescription(const std::string& path)
{
    // The folder is made absolute now, so the description's relative file names keep pointing
    // beside the JSON file whatever the current folder is later.
    const std::string folder = std::filesystem::absolute(path).parent_path().string();
    try {
        std::ifstream file(path);
        const nlohmann::json description = nlohmann::json::parse(file);
        return std::make_shared<GeometryData>(description, folder);
    } catch (const std::exception& error) {
        throw CommandError::failure(path + ": " + error.what());
    }
}

std::shared_ptr<Mesh> readGmshMesh(const std::string& path)
{
    auto mesh = std::make_shared<Mesh>();
    try {
        mesh->importMesh(path, "GMSH", 0);
    } catch (const std::exception& error) {
        throw CommandError::failure(path + ": " + error.what());
    }
    return mesh;
}
