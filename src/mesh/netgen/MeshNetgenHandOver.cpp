// Handing mesh content back to Netgen: the whole mesh for refinement, one
// entity's mesh as the seed of the next meshing step.
#include "mesh/model/Mesh.h"

#include "mesh/netgen/HandOverNumbering.h"
#include "mesh/netgen/NetgenMesh.h"
#include "mesh/netgen/NetgenNodeOrder.h"
#include "tavin_exception.h"

#include <BRep_Tool.hxx>
#include <GeomLProp_CLProps.hxx>
#include <Geom_Curve.hxx>
#include <TopoDS.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

namespace {

// Segments whose direction is within this angle of the opposite of the
// curve's tangent run against the edge.
constexpr double againstCurveTolerance = 0.8;

std::vector<int> nodeIds(const std::shared_ptr<Element>& element, std::size_t count)
{
    std::vector<int> ids;
    for (const auto& node : element->getNodes()) {
        if (ids.size() == count)
            break;
        ids.push_back(node->getId());
    }
    return ids;
}

// The entities that carry elements of the dimension, each once.
std::set<const MeshEntity*> entitiesWithElementsOf(const Mesh& mesh, int dimension)
{
    std::set<const MeshEntity*> carriers;
    for (const auto& element : mesh.elementList())
        if (element->getDimension() == dimension)
            if (auto entity = element->getEntity())
                carriers.insert(entity.get());
    return carriers;
}

// The entities of the kind in entity order. Entities without a kind of their
// own (read from a file, they have no shape) take it from their elements, so
// that a mesh read back is handed over like the one that was written.
std::vector<std::shared_ptr<MeshEntity>> entitiesOfKind(const Mesh& mesh, TopoEntity::EntityType kind, int dimension)
{
    const auto carriers = entitiesWithElementsOf(mesh, dimension);
    std::vector<std::shared_ptr<MeshEntity>> ofKind;
    for (const auto& entity : mesh.entityList()) {
        const auto type = entity->getType();
        if (type == kind || (type == TopoEntity::UNDEFINED && carriers.count(entity.get())))
            ofKind.push_back(entity);
    }
    return ofKind;
}

// Entity id -> number (1, 2, ... in list order).
std::map<int, int> numbersById(const std::vector<std::shared_ptr<MeshEntity>>& numbered)
{
    std::map<int, int> numbers;
    for (std::size_t i = 0; i < numbered.size(); ++i)
        numbers[numbered[i]->getId()] = static_cast<int>(i + 1);
    return numbers;
}

int numberOf(const std::map<int, int>& numbers, const std::shared_ptr<Element>& element)
{
    auto entity = element->getEntity();
    if (!entity)
        return 0;
    auto found = numbers.find(entity->getId());
    return found == numbers.end() ? 0 : found->second;
}

// The unit tangent of the edge's curve at its first parameter, in the
// direction the edge runs; none for an edge without a usable curve.
std::optional<gp_Dir> edgeStartTangent(const TopoDS_Shape& shape)
{
    if (shape.IsNull() || shape.ShapeType() != TopAbs_EDGE)
        return std::nullopt;
    double first = 0, last = 0;
    Handle(Geom_Curve) curve = BRep_Tool::Curve(TopoDS::Edge(shape), first, last);
    if (curve.IsNull())
        return std::nullopt;
    GeomLProp_CLProps properties(curve, 1, 1e-7);
    properties.SetParameter(first);
    if (!properties.IsTangentDefined())
        return std::nullopt;
    gp_Dir tangent;
    properties.Tangent(tangent);
    if (shape.Orientation() == TopAbs_REVERSED)
        tangent.Reverse();
    return tangent;
}

// True when the edge entity's segments run against its curve: judged on the
// first element with two distinct end points.
bool segmentsRunAgainstCurve(const std::shared_ptr<MeshEntity>& entity,
                             const std::vector<std::shared_ptr<Element>>& elements)
{
    std::shared_ptr<Element> start;
    for (const auto& element : elements)
        if (element->getNodes().size() >= 2) {
            start = element;
            break;
        }
    if (!start)
        throw tavin_exception("No elements attached to staring vertex found for entity " + entity->getName());

    const auto nodes = start->getNodes();
    const gp_Vec direction(gp_Pnt(nodes[0]->getX(), nodes[0]->getY(), nodes[0]->getZ()),
                           gp_Pnt(nodes[1]->getX(), nodes[1]->getY(), nodes[1]->getZ()));
    const auto tangent = edgeStartTangent(entity->getShape());
    if (!tangent || direction.Magnitude() <= gp::Resolution())
        return false;
    return gp_Dir(direction).Angle(*tangent) >= M_PI - againstCurveTolerance;
}

} // namespace

std::vector<std::shared_ptr<MeshEntity>> handOverEdges(const Mesh& mesh)
{
    return entitiesOfKind(mesh, TopoEntity::EDGE, 1);
}

std::vector<std::shared_ptr<MeshEntity>> handOverFaces(const Mesh& mesh)
{
    return entitiesOfKind(mesh, TopoEntity::FACE, 2);
}

std::shared_ptr<NetgenMesh> Mesh::toNetgenMesh() const
{
    auto netgen = std::make_shared<NetgenMesh>();
    for (const auto& node : nodes)
        netgen->addPoint(node->getX(), node->getY(), node->getZ());

    const std::map<int, int> edgeNumbers = numbersById(handOverEdges(*this));
    for (const auto& [entityId, edgeNumber] : edgeNumbers)
        std::cout << entityId << " " << edgeNumber << std::endl;
    for (const auto& element : elements)
        if (element->getDimension() == 1) {
            const auto ids = nodeIds(element, 2);
            netgen->addSegment(ids.at(0), ids.at(1), numberOf(edgeNumbers, element));
        }

    const auto faces = handOverFaces(*this);
    const std::map<int, int> surfaceNumbers = numbersById(faces);
    for (std::size_t surface = 1; surface <= faces.size(); ++surface)
        netgen->addFaceDescriptor(static_cast<int>(surface), 0, 0, 0);
    for (const auto& element : elements)
        if (element->getDimension() == 2) {
            // A quadrilateral stays one: cut to its first three corners it
            // would leave half of its area uncovered.
            const int type = element->getType() == QUAD ? QUAD : TRI;
            netgen->addSurfaceElement(type, nodeIds(element, type == QUAD ? 4 : 3), numberOf(surfaceNumbers, element));
        }

    for (const auto& element : elements)
        if (element->getDimension() == 3) {
            // Prisms and pyramids (boundary layers) keep their corners; every
            // other kind goes over as the tetrahedron of its first four nodes
            // (the corners of a TETRA2).
            const ElementTypes kind = element->getType();
            const ElementTypes type = kind == PRISM || kind == PYRA ? kind : TETRA;
            auto points = nodeIds(element, type == PRISM ? 6 : type == PYRA ? 5 : 4);
            convertVolumeNodeOrder(type, points);
            auto entity = element->getEntity();
            netgen->addVolumeElement(type, points, entity ? entity->getId() : 0);
        }
    return netgen;
}

std::shared_ptr<NetgenMesh> Mesh::getEntityNetgenMesh(std::string name, gp_Trsf transformation) const
{
    const auto entity = getEntityByName(name);
    if (!entity)
        throw tavin_exception("Could not find mesh for entity " + name);
    const auto elements = entity->getElements();
    const bool reverse = entity->getDimension() == 1 && segmentsRunAgainstCurve(entity, elements);

    auto netgen = std::make_shared<NetgenMesh>();
    // Id order keeps the Netgen numbering the same from run to run.
    std::unordered_map<int, int> pointOf;
    for (const auto& node : getEntityNodes(entity)) {
        const gp_Pnt p = gp_Pnt(node->getX(), node->getY(), node->getZ()).Transformed(transformation);
        pointOf[node->getId()] = netgen->addPoint(p.X(), p.Y(), p.Z());
    }
    auto pointsOf = [&](const std::shared_ptr<Element>& element, std::size_t count) {
        std::vector<int> points;
        for (int id : nodeIds(element, count))
            points.push_back(pointOf.at(id));
        return points;
    };

    if (!elements.empty() && elements.front()->getDimension() == 2)
        netgen->addFaceDescriptor(1, 0, 0, 0);
    for (const auto& element : elements) {
        switch (element->getDimension()) {
        case 1: {
            const auto points = pointsOf(element, 2);
            if (points.size() == 2)
                netgen->addSegment(points[reverse ? 1 : 0], points[reverse ? 0 : 1], 1);
            break;
        }
        case 2:
            if (element->getType() == TRI)
                netgen->addSurfaceElement(TRI, pointsOf(element, 3), 1);
            else if (element->getType() == QUAD)
                netgen->addSurfaceElement(QUAD, pointsOf(element, 4), 1);
            break;
        case 3: {
            auto points = pointsOf(element, element->getNodeCount());
            convertVolumeNodeOrder(element->getType(), points);
            netgen->addVolumeElement(element->getType(), points, 1);
            break;
        }
        default:
            break;
        }
    }
    return netgen;
}
