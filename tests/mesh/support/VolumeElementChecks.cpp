/*
 * Measures volume elements of a Mesh from their corner coordinates, choosing the formula by corner
 * count: 4 for a tetrahedron, 5 for a pyramid and 6 for a wedge. It gives signed volumes, a
 * positivity test, and a report that counts each kind, the non-positive ones and the total volume.
 * Tetrahedra and pyramids use triple products; wedges use the Jacobian of their isoparametric map.
 */
#include "VolumeElementChecks.h"

#include "mesh/model/Element.h"
#include "mesh/model/ElementTypes.h"
#include "mesh/model/Node.h"

#include <algorithm>
#include <cmath>

namespace volumes {

namespace {

Corner minus(const Corner& a, const Corner& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }

double determinant(const Corner& u, const Corner& v, const Corner& w)
{
    // The triple product u · (v × w), expanded along u.
    return u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
}

double tetra(const Corner& a, const Corner& b, const Corner& c, const Corner& d)
{
    return determinant(minus(b, a), minus(c, a), minus(d, a)) / 6.0;
}

// The wedge (0, 1, 2 at zeta = -1; 3, 4, 5 at zeta = +1) mapped
// isoparametrically; the Jacobian determinant at (xi, eta, zeta).
double wedgeJacobian(const std::vector<Corner>& p, double xi, double eta, double zeta)
{
    const double below = (1 - zeta) / 2, above = (1 + zeta) / 2;
    const double lambda[3] = {1 - xi - eta, xi, eta};
    const double dXi[3] = {-1, 1, 0}, dEta[3] = {-1, 0, 1};
    Corner a{0, 0, 0}, b{0, 0, 0}, c{0, 0, 0};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            // a and b are the map's derivatives along xi and eta at the given zeta; c is its
            // derivative along zeta, halved because zeta spans 2.
            a[k] += dXi[i] * (below * p[i][k] + above * p[i + 3][k]);
            b[k] += dEta[i] * (below * p[i][k] + above * p[i + 3][k]);
            c[k] += lambda[i] * (p[i + 3][k] - p[i][k]) / 2;
        }
    return determinant(a, b, c);
}

double size(const std::vector<Corner>& p)
{
    double longest = 0;
    for (const Corner& a : p)
        for (const Corner& b : p) {
            const Corner d = minus(a, b);
            longest = std::max(longest, std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
        }
    return longest;
}

} // namespace

double elementVolume(const std::vector<Corner>& p)
{
    switch (p.size()) {
    case 4:
        return tetra(p[0], p[1], p[2], p[3]);
    case 5:
        // The four tetrahedra on the base corners and the apex cover the pyramid twice, once for
        // each base diagonal, hence the half. With a unit-square base and the apex at height 1,
        // each is 1/6, giving 0.5 · 4/6 = 1/3.
        return 0.5 * (tetra(p[0], p[1], p[2], p[4]) + tetra(p[0], p[2], p[3], p[4]) + tetra(p[0], p[1], p[3], p[4])
                      + tetra(p[1], p[2], p[3], p[4]));
    case 6: {
        // Degree two in each direction: three triangle points times two
        // Gauss points integrate it exactly.
        const double g = 1 / std::sqrt(3.0);
        const double points[3][2] = {{1.0 / 6, 1.0 / 6}, {2.0 / 3, 1.0 / 6}, {1.0 / 6, 2.0 / 3}};
        double volume = 0;
        for (const auto& q : points)
            for (double zeta : {-g, g})
                volume += wedgeJacobian(p, q[0], q[1], zeta) / 6;
        return volume;
    }
    default:
        return 0;
    }
}

bool isPositive(const std::vector<Corner>& p)
{
    // The floor scales with the cube of the longest corner distance, so an element 10 long needs
    // more than 1e-9.
    const double floor = 1e-12 * std::pow(size(p), 3);
    switch (p.size()) {
    case 4:
        return tetra(p[0], p[1], p[2], p[3]) > floor;
    case 5:
        for (int i = 0; i < 4; ++i)
            if (!(tetra(p[(i + 3) % 4], p[i], p[(i + 1) % 4], p[4]) > floor))
                return false;
        return true;
    case 6: {
        // The Jacobian is tested at the six reference corners, the same corner order that
        // wedgeJacobian maps.
        const double corners[6][3] = {{0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
        for (const auto& c : corners)
            if (!(wedgeJacobian(p, c[0], c[1], c[2]) > floor))
                return false;
        return true;
    }
    default:
        // Any other corner count is reported as not positive, and elementVolume gives it 0.
        return false;
    }
}

std::vector<Corner> cornersOf(const Element& element)
{
    std::vector<Corner> corners;
    for (const auto& node : element.getNodes())
        corners.push_back({node->getX(), node->getY(), node->getZ()});
    return corners;
}

VolumeReport inspectVolumes(const Mesh& mesh)
{
    VolumeReport report;
    for (const auto& element : mesh.elementList()) {
        if (element->getDimension() != 3)
            continue;
        const auto corners = cornersOf(*element);
        // Each comparison adds 1 or 0, so exactly one of the three counters grows for the known
        // types.
        report.tetrahedra += element->getType() == TETRA;
        report.pyramids += element->getType() == PYRA;
        report.prisms += element->getType() == PRISM;
        report.notPositive += isPositive(corners) ? 0 : 1;
        report.volume += elementVolume(corners);
    }
    return report;
}

} // namespace volumes
