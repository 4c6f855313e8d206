/*
 * Small inline helpers that treat a std::array<double, 3> as a vector, with sum, difference,
 * scaling, dot and cross products, length and normalisation.
 */
#pragma once

// Plain three-component vector arithmetic for the layer geometry.

#include <array>
#include <cmath>

namespace vector3 {

using Vector = std::array<double, 3>;

inline Vector operator+(const Vector& a, const Vector& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
inline Vector operator-(const Vector& a, const Vector& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline Vector operator*(double s, const Vector& a) { return {s * a[0], s * a[1], s * a[2]}; }
inline double dot(const Vector& a, const Vector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vector cross(const Vector& a, const Vector& b)
{
    // Right-handed cross product, so cross({1,0,0}, {0,1,0}) gives {0,0,1}.
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double length(const Vector& a) { return std::sqrt(dot(a, a)); }
// The zero vector stays zero.
inline Vector unit(const Vector& a)
{
    const double size = length(a);
    // Dividing by the length gives, for {3,0,4} of length 5, the vector {0.6,0,0.8}.
    return size > 0 ? (1.0 / size) * a : a;
}

} // namespace vector3
