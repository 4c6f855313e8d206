#include "NetgenReference.h"

#include <mystdlib.h>
#include <meshing.hpp>
#include <occgeom.hpp>

#include <chrono>
#include <memory>

namespace {

// Netgen 6.2.1905's OCC pipeline takes the local mesh size and the edge and
// surface meshing from the process-wide parameters, and only the volume
// meshing from the record passed in. The sizes go into both for the duration
// of one meshing, then the process-wide record gets its old values back.
class GlobalMeshSizes
{
public:
    GlobalMeshSizes(double maxh, double minh)
        : oldMaxh_(netgen::mparam.maxh), oldMinh_(netgen::mparam.minh)
    {
        netgen::mparam.maxh = maxh;
        netgen::mparam.minh = minh;
    }
    ~GlobalMeshSizes()
    {
        netgen::mparam.maxh = oldMaxh_;
        netgen::mparam.minh = oldMinh_;
    }
    GlobalMeshSizes(const GlobalMeshSizes&) = delete;
    GlobalMeshSizes& operator=(const GlobalMeshSizes&) = delete;

private:
    double oldMaxh_;
    double oldMinh_;
};

}  // namespace

NetgenReferenceResult meshWithNetgen(const TopoDS_Shape& shape, double maxh, double minh)
{
    netgen::OCCGeometry geometry;
    geometry.shape = shape;
    geometry.BuildFMap();
    geometry.CalcBoundingBox();

    netgen::MeshingParameters parameters;
    parameters.maxh = maxh;
    parameters.minh = minh;
    GlobalMeshSizes globalSizes(maxh, minh);

    // The geometry lives on this stack frame and outlives the mesh, which must
    // not delete it.
    auto mesh = std::make_shared<netgen::Mesh>();
    mesh->SetGeometry(std::shared_ptr<netgen::NetgenGeometry>(&geometry, [](netgen::NetgenGeometry*) {}));

    NetgenReferenceResult result;
    const auto start = std::chrono::steady_clock::now();
    result.status = netgen::OCCGenerateMesh(geometry, mesh, parameters);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    result.points = static_cast<int>(mesh->GetNP());
    result.segments = static_cast<int>(mesh->GetNSeg());
    result.surfaceElements = static_cast<int>(mesh->GetNSE());
    result.volumeElements = static_cast<int>(mesh->GetNE());
    return result;
}

void silenceNetgenMessages()
{
    netgen::printmessage_importance = 0;
}
