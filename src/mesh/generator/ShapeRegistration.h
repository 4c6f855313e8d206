#pragma once

#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS_Shape.hxx>

#include <memory>
#include <string>
#include <vector>

class MeshGenerator;
class TopoEntity;

// Naming of registered sub-shapes: "<prefix><number>".
struct EntityNaming
{
    std::string prefix;
    int firstNumber = 1;
    // false: the number advances only when the generator accepted the entity,
    // so the accepted entities of a kind are numbered without gaps.
    bool advanceOnEveryVisit = false;
};

// Visits the sub-shapes of the type in shape with an explorer (a shared
// sub-shape once per occurrence), wraps each in a new entity named by naming
// (id 0, so the generator numbers it) and registers it with the duplicate
// check, so that a sub-shape met again is refused. Returns the accepted
// entities in order.
std::vector<std::shared_ptr<TopoEntity>> registerSubShapes(MeshGenerator& generator, const TopoDS_Shape& shape,
                                                           TopAbs_ShapeEnum type, const EntityNaming& naming);

// Registers everything generate() needs of the shape: its solids as "Solid_",
// its edges as "Edge_" and its faces as "Face_", numbered from 1 in explorer
// order of first occurrence (degenerated edges are refused and take no
// number). Returns the accepted entities: solids, then edges, then faces.
std::vector<std::shared_ptr<TopoEntity>> registerNamedSubShapes(MeshGenerator& generator, const TopoDS_Shape& shape);
