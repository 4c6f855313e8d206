#pragma once

#include "topology/TopoEntity.h"

#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>

#include <cstdint>
#include <memory>
#include <vector>

// How the air is shaped: a box around a solid geometry, a rectangle around a
// planar one, or a rectangle that starts at the symmetry axis (x = 0) of an
// axisymmetric one. Stored as a plain 32-bit value; other values build nothing.
enum AirMode : std::int32_t { AIR_3D = 0, AIR_PLANAR = 1, AIR_AXISYMMETRIC = 2 };

// Builds the bounded region of air around the entities of a geometry
// description, with its outer boundary (for the "infinity" condition) and, in
// the axisymmetric mode, its boundary on the symmetry axis. Configured and
// built once per air operation: construct, setTerminals, setEntities,
// setPadding, setMode, build, then read the results.
//
// In AIR_3D, build() replaces the shapes of the solid entities by their parts
// inside the (terminal-cut) box; the entities are shared, so the description
// sees the change.
class AirBuilder
{
public:
    AirBuilder() = default;

    // Terminal faces (3D only): the air is cut flat at the plane of each.
    void setTerminals(const TopTools_ListOfShape& shapes) { terminals = shapes; }
    void setEntities(const std::vector<std::shared_ptr<TopoEntity>>& list) { entities = list; }
    // Distance between the geometry's bounding box and the air's outer
    // boundary; a value <= 0 asks for half the bounding-box diagonal.
    void setPadding(double value) { padding = value; }
    void setMode(AirMode value) { mode = value; }

    // Runs the construction of the mode. Raises tavin_exception for
    //  - a terminal on a curved surface: "Input faces for air boundary
    //    (terminal) is not planar! Please check input boundaries!" (and for a
    //    terminal that is not a face, or whose centre is the geometry's centre);
    //  - a box that vanished under the terminal cuts: "Problem during adding
    //    air! Please check your input or contact support!";
    //  - a solid entity wholly beyond a terminal plane (named in the message);
    //  - axisymmetric geometry at negative x: "Error during creating of air.
    //    Axysimmetric geometry should be in XY plane with positive X", or
    //    outside z = 0: "Error during creating of air. Could not create air
    //    for non-planar geometry.".
    // The results are then left as they were. OCCT failures pass through.
    void build();

    // Outer boundary of the air: faces (3D) or edges (2D); null before build.
    TopoDS_Shape getInfinityBoundary() const { return infinityBoundary; }
    // The air region: a solid or compound (3D), a face or compound of faces (2D).
    TopoDS_Shape getAir() const { return air; }
    // Edges of the air on the symmetry axis (axisymmetric mode only).
    TopoDS_Shape getAxis() const { return axis; }

private:
    struct Result
    {
        TopoDS_Shape infinityBoundary;
        TopoDS_Shape air;
        TopoDS_Shape axis;
    };

    Result build3D();
    Result buildPlanar() const;
    Result buildAxisymmetric() const;
    TopoDS_Shape fusedGeometry(bool withAuxiliarySolids) const;
    void clipSolidsToBox(const TopoDS_Shape& box);

    AirMode mode = AIR_3D;
    std::vector<std::shared_ptr<TopoEntity>> entities;
    TopTools_ListOfShape terminals;
    double padding = 0.0;
    TopoDS_Shape infinityBoundary;
    TopoDS_Shape air;
    TopoDS_Shape axis;
};
