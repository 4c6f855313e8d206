/*
 * Turns a NetgenMesh into a byte block and back: a Layout header of record sizes, then points,
 * segments, face descriptors, surface elements and volume elements, each section a 64-bit count
 * followed by its records. Points and elements go out as one raw copy of Netgen's contiguous
 * arrays. Segments are copied one at a time so their boundary-name pointer can be cleared, and
 * face descriptors go through the fixed Descriptor record. The reader takes the sections in the
 * same order into an empty mesh. It checks every count against the bytes left and every point
 * reference against the points read, and restores point types last.
 */
#include <mystdlib.h>
#include <meshing.hpp>

#include "mesh/netgen/NetgenMeshBytes.h"

#include "mesh/netgen/ByteStreams.h"
#include "mesh/netgen/NetgenMesh.h"
#include "tavin_exception.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kMagic = 0x4d42474e; // "NGBM"
// Part of Layout, so a block with another version is refused just like one from another build.
constexpr std::uint32_t kVersion = 1;

// The layout the block was written with: a reader must have the same.
struct Layout
{
    std::uint32_t magic = kMagic;
    std::uint32_t version = kVersion;
    std::uint32_t point = sizeof(netgen::MeshPoint);
    std::uint32_t segment = sizeof(netgen::Segment);
    std::uint32_t surfaceElement = sizeof(netgen::Element2d);
    std::uint32_t volumeElement = sizeof(netgen::Element);
};

bool operator==(const Layout& a, const Layout& b)
{
    return std::memcmp(&a, &b, sizeof(Layout)) == 0;
}

// Face descriptors are sent field by field as this record, not as Netgen's FaceDescriptor bytes;
// the reader rebuilds them through Netgen's setters.
struct Descriptor
{
    int surfnr, domin, domout, tlosurf, bcprop;
    double colour[3];
    double dominSingular, domoutSingular;
};

// Netgen's records are plain data; Segment only declares its own copying
// (it copies every field) and holds a name pointer, which is not sent.
template <typename Record>
Record recordFrom(ByteReader& reader)
{
    Record record;
    // Overwrites every field of a default-constructed record with the next sizeof(Record) bytes;
    // the void* cast lets memcpy fill a class type.
    std::memcpy(static_cast<void*>(&record), reader.bytes(sizeof(Record)), sizeof(Record));
    return record;
}

template <typename Record>
void writeRecords(ByteSink& sink, const Record* first, std::size_t count)
{
    // The count is always written; an empty section is only the count, and a null first is never
    // read.
    sink.value<std::uint64_t>(count);
    if (count > 0)
        sink.write(static_cast<const void*>(first), count * sizeof(Record));
}

std::size_t countFrom(ByteReader& reader, std::size_t recordSize)
{
    const auto count = reader.value<std::uint64_t>();
    // Dividing instead of multiplying keeps a damaged count from overflowing: with 48-byte records
    // and 100 bytes left, any count above 2 is refused. A record size of 0 skips the check.
    if (recordSize > 0 && count > reader.remaining() / recordSize)
        throw tavin_exception("Netgen mesh block damaged: " + std::to_string(count) + " records do not fit");
    return static_cast<std::size_t>(count);
}

// A damaged block must not hand Netgen point numbers outside the mesh.
template <typename Record>
const Record& checkedPoints(const Record& record, int count, std::size_t points, int maxCount = 2)
{
    // Segments take the default of exactly 2 points; elements pass their own GetNP and Netgen's
    // maximum.
    if (count < 1 || count > maxCount)
        throw tavin_exception("Netgen mesh block damaged: an element of " + std::to_string(count) + " points");
    for (int j = 0; j < count; ++j)
        if (record[j] < 1 || std::size_t(int(record[j])) > points)
            throw tavin_exception("Netgen mesh block damaged: an element refers to point " + std::to_string(int(record[j])));
    return record;
}

} // namespace

void writeNetgenMeshBytes(const NetgenMesh& ng, ByteSink& sink)
{
    const netgen::Mesh& mesh = *ng.mesh;
    sink.value(Layout{});
    const std::size_t points = mesh.GetNP();
    writeRecords(sink, points ? &mesh.Point(1) : nullptr, points);

    const std::size_t segments = mesh.GetNSeg();
    sink.value<std::uint64_t>(segments);
    for (std::size_t i = 1; i <= segments; ++i) {
        // A copy, so clearing the name pointer leaves the mesh untouched; the pointer would mean
        // nothing to the reading process.
        netgen::Segment segment = mesh.LineSegment(int(i));
        segment.SetBCName(nullptr);
        sink.write(static_cast<const void*>(&segment), sizeof segment);
    }

    const int descriptors = mesh.GetNFD();
    sink.value<std::uint64_t>(descriptors);
    for (int i = 1; i <= descriptors; ++i) {
        const netgen::FaceDescriptor& fd = mesh.GetFaceDescriptor(i);
        const netgen::Vec3d colour = fd.SurfColour();
        sink.value(Descriptor{fd.SurfNr(), fd.DomainIn(), fd.DomainOut(), fd.TLOSurface(), fd.BCProperty(),
                              {colour.X(), colour.Y(), colour.Z()}, fd.DomainInSingular(), fd.DomainOutSingular()});
    }

    const std::size_t surfaceElements = mesh.GetNSE();
    writeRecords(sink, surfaceElements ? &mesh.SurfaceElement(1) : nullptr, surfaceElements);
    const std::size_t volumeElements = mesh.GetNE();
    writeRecords(sink, volumeElements ? &mesh.VolumeElement(1) : nullptr, volumeElements);
}

void readNetgenMeshBytes(ByteReader& reader, NetgenMesh& ng)
{
    netgen::Mesh& mesh = *ng.mesh;
    // Each AddPoint takes the next number, so only an empty mesh gives the i-th point read the
    // number i + 1 that the block's elements refer to.
    if (mesh.GetNP() != 0 || mesh.GetNSeg() != 0 || mesh.GetNSE() != 0 || mesh.GetNE() != 0 || mesh.GetNFD() != 0)
        throw tavin_exception("A Netgen mesh block is read into an empty mesh only");
    // Checked before any count is read, since every later record size depends on it.
    if (!(reader.value<Layout>() == Layout{}))
        throw tavin_exception("Netgen mesh block of another build (its record layout differs)");

    const std::size_t points = countFrom(reader, sizeof(netgen::MeshPoint));
    // Kept because adding elements changes point types; they are set back at the end.
    std::vector<netgen::POINTTYPE> types;
    types.reserve(points);
    for (std::size_t i = 0; i < points; ++i) {
        const auto point = recordFrom<netgen::MeshPoint>(reader);
        const netgen::PointIndex added =
            mesh.AddPoint(netgen::Point3d(point(0), point(1), point(2)), point.GetLayer(), point.Type());
        mesh.Point(added).Singularity(point.Singularity());
        types.push_back(point.Type());
    }
    const std::size_t segments = countFrom(reader, sizeof(netgen::Segment));
    for (std::size_t i = 0; i < segments; ++i)
        mesh.AddSegment(checkedPoints(recordFrom<netgen::Segment>(reader), 2, points));
    const std::size_t descriptors = countFrom(reader, sizeof(Descriptor));
    for (std::size_t i = 0; i < descriptors; ++i) {
        const auto d = reader.value<Descriptor>();
        // The constructor takes four of the fields; the rest are set one by one below.
        netgen::FaceDescriptor fd(d.surfnr, d.domin, d.domout, d.tlosurf);
        fd.SetBCProperty(d.bcprop);
        fd.SetSurfColour(netgen::Vec3d(d.colour[0], d.colour[1], d.colour[2]));
        fd.SetDomainInSingular(d.dominSingular);
        fd.SetDomainOutSingular(d.domoutSingular);
        mesh.AddFaceDescriptor(fd);
    }
    const std::size_t surfaceElements = countFrom(reader, sizeof(netgen::Element2d));
    for (std::size_t i = 0; i < surfaceElements; ++i) {
        const auto element = recordFrom<netgen::Element2d>(reader);
        // Descriptors are read before surface elements, so GetNFD already counts every descriptor
        // an element may name.
        if (element.GetIndex() < 1 || element.GetIndex() > mesh.GetNFD())
            throw tavin_exception("Netgen mesh block damaged: a surface element on no face descriptor");
        mesh.AddSurfaceElement(checkedPoints(element, element.GetNP(), points, ELEMENT2D_MAXPOINTS));
    }
    const std::size_t volumeElements = countFrom(reader, sizeof(netgen::Element));
    for (std::size_t i = 0; i < volumeElements; ++i)
    {
        const auto element = recordFrom<netgen::Element>(reader);
        // Only point numbers are checked here; the domain index is kept as read.
        mesh.AddVolumeElement(checkedPoints(element, element.GetNP(), points, ELEMENT_MAXPOINTS));
    }
    // Adding elements lowers the types of their points; the block's types
    // are the final ones.
    for (std::size_t i = 0; i < points; ++i)
        mesh.Point(netgen::PointIndex(int(i) + 1)).SetType(types[i]);
}
