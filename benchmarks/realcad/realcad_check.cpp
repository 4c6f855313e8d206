// Checks Gmsh 2.2 text meshes the same way whichever mesher wrote them and
// prints one line per mesh:
//
//   realcad_check [--cad-volume V] MESH...
//
// A mesh with volume elements: conforming (no element face shared by more
// than two volume elements; when the file has surface elements, every
// boundary face of the volume mesh matched by one and every one a face of the
// volume mesh), positive (every volume element, prisms, pyramids and
// hexahedra split into tetrahedra, of volume > 0), the total volume and its
// relative error against V in per cent. A mesh without: conforming (no edge
// shared by more than two surface elements; when the file has line elements,
// every open edge on one of them); positive and volume error are "-".
// Lines are key=value pairs; exit status 1 when a file could not be read.
#include "MeshChecks.h"
#include "MshText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

namespace {

const char* yesNo(bool value)
{
    return value ? "yes" : "no";
}

void printVolumeFindings(const MshMesh& mesh, double cadVolume)
{
    const VolumeFindings f = checkVolumeMesh(mesh);
    std::printf(" dim=3 surface=%ld volume_elements=%ld conforming=%s positive=%s volume=%.9g", f.surfaceElements,
                f.volumeElements, yesNo(f.conforming()), yesNo(f.inverted == 0), f.volume);
    if (cadVolume > 0)
        std::printf(" volume_error_pct=%.3f", 100.0 * std::fabs(f.volume - cadVolume) / cadVolume);
    else
        std::printf(" volume_error_pct=-");
    std::printf(" overshared_faces=%ld boundary_faces=%ld uncovered_faces=%ld stray_surface=%ld inverted=%ld",
                f.faces.overshared, f.faces.once, f.faces.unmatched, f.stray, f.inverted);
}

void printSurfaceFindings(const MshMesh& mesh)
{
    const SurfaceFindings f = checkSurfaceMesh(mesh);
    std::printf(" dim=2 surface=%ld volume_elements=0 conforming=%s positive=- volume=- volume_error_pct=-"
                " overshared_edges=%ld open_edges=%ld loose_edges=%ld line_elements=%ld",
                f.surfaceElements, yesNo(f.conforming()), f.edges.overshared, f.edges.once, f.edges.unmatched,
                f.lineElements);
}

bool check(const std::string& path, double cadVolume)
{
    try {
        const MshMesh mesh = readMshText(path);
        std::printf("mesh=%s nodes=%d elements=%d", path.c_str(), mesh.nodeCount(), mesh.elementCount());
        if (hasVolumeElements(mesh))
            printVolumeFindings(mesh, cadVolume);
        else
            printSurfaceFindings(mesh);
        std::printf(" diagonal=%.6g\n", nodeDiagonal(mesh));
        return true;
    } catch (const std::exception& error) {
        std::printf("mesh=%s error=\"%s\"\n", path.c_str(), error.what());
        return false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    double cadVolume = 0;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--cad-volume") == 0) {
        cadVolume = std::atof(argv[2]);
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: realcad_check [--cad-volume V] MESH...\n");
        return 2;
    }
    bool allRead = true;
    for (int i = first; i < argc; ++i) {
        allRead = check(argv[i], cadVolume) && allRead;
        std::fflush(stdout);
    }
    return allRead ? 0 : 1;
}
