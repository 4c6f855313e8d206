#pragma once

#include <TopoDS_Shape.hxx>

#include <utility>
#include <vector>

// Sizing record of one entity or of a whole shape. Shared by std::shared_ptr:
// one record may size many entities, so changing it changes all of them.
class MeshParameters
{
public:
    // maxh 1000, minh 0, grading 0.4, sizeFactor 1, no boundary layers.
    explicit MeshParameters(int tag = 3);

    // Sizes from the shape: with d the diagonal of its bounding box (gap 0,
    // triangulation used) and s the shortest edge length (d when the shape has
    // no edge, or no edge shorter than d): maxh = d / 20,
    // minh = max(s, d / 500), grading 0.4, sizeFactor 1. The tag is 3, as for
    // a default record: nothing reads it.
    explicit MeshParameters(const TopoDS_Shape& shape);

    // The setters refuse values the mesher cannot work with, raising
    // tavin_exception naming the value ("Invalid mesh size: maxh must be a
    // finite number greater than 0, got nan"); the record keeps its old
    // value then. Netgen recurses without end on a NaN size and grows
    // without bound on a negative grading.

    double getMaxH() const { return maxh; }
    // Finite and greater than 0. Not checked against minh: a record derived
    // from a shape may hold a minh above maxh, and callers lower maxh before
    // they set minh.
    void setMaxH(double value);
    double getMinH() const { return minh; }
    // Finite, at least 0 (0: no lower bound) and at most maxh.
    void setMinH(double value);
    double getGrading() const { return grading; }
    // Finite, within Netgen's range (0, 1]: small values keep neighbouring
    // elements alike, 1 lets sizes change freely.
    void setGrading(double value);
    // Multiplies maxh and minh when they are handed to the mesher; the stored
    // values stay as they are. Finite and greater than 0, and maxh times it
    // stays finite.
    double getSizeFactor() const { return sizeFactor; }
    void setSizeFactor(double value);
    int getTag() const { return tag; }

    // Thicknesses of the boundary layers, innermost first.
    std::vector<double> getBoundaryLayers() const { return boundaryLayers; }
    // Replaces the layers by the given thicknesses (as parsed from a user's
    // request, for instance); the mesher checks them when it grows them.
    void setBoundaryLayers(std::vector<double> thicknesses) { boundaryLayers = std::move(thicknesses); }

    // Replaces the layers by a geometric series (ratio 1.4) of total thickness
    // `thickness` when 0 < thickness < 1.55 depth, else 1.55 depth. Starts with
    // 7 layers and adds layers (thinner ones, same total) while the four
    // innermost together exceed `limit`, up to 20 layers. Returns the count.
    int computeBoundaryLayers(double limit, double depth, double thickness);

private:
    int tag = 3;
    double maxh = 1000.0;
    double minh = 0.0;
    double grading = 0.4;
    double sizeFactor = 1.0;
    std::vector<double> boundaryLayers;
};
