// Refinement of a marked mesh by Netgen's bisection.
#include "mesh/generator/MeshGenerator.h"

#include "mesh/generator/EntityTable.h"
#include "mesh/model/Mesh.h"
#include "mesh/model/MeshEntity.h"
#include "mesh/netgen/HandOverNumbering.h"
#include "mesh/netgen/NetgenMesh.h"
#include "tavin_exception.h"
#include "topology/TopoEntity.h"

#include <functional>
#include <map>
#include <set>

namespace {

using SourceOf = std::function<std::shared_ptr<MeshEntity>(int key)>;

// The hand-over adds the volume elements in list order: the k-th volume
// element of the mesh is Netgen volume element k.
void markVolumeElements(const Mesh& mesh, NetgenMesh& netgen)
{
    int k = 0;
    for (const auto& element : mesh.elementList())
        if (element->getDimension() == 3)
            netgen.setRefinementFlag(++k, element->getRefine() == 1);
}

// The distinct Netgen numbers of one element group, read by the getter for
// elements 1..count.
std::set<int> keysOf(int count, const std::function<int(int)>& keyOf)
{
    std::set<int> keys;
    for (int j = 1; j <= count; ++j)
        keys.insert(keyOf(j));
    return keys;
}

// The entity of the set mesh that a Netgen number came from: the n-th handed
// over edge or face, or for a volume element the entity whose id is the
// domain. Null when the number names none.
SourceOf numberedFrom(std::vector<std::shared_ptr<MeshEntity>> numbered)
{
    return [numbered = std::move(numbered)](int key) -> std::shared_ptr<MeshEntity> {
        if (key < 1 || key > static_cast<int>(numbered.size()))
            return nullptr;
        return numbered[static_cast<std::size_t>(key - 1)];
    };
}

// The table a refined mesh is copied in with: a copy of the generator's,
// widened so that every Netgen number the registered entities do not resolve
// resolves to the entity it came from, carried over: a refined mesh read back
// from a file keeps all its elements even where the generator registered
// other entities. Numbers that do resolve are left alone.
class CarriedOverEntities
{
public:
    explicit CarriedOverEntities(const EntityTable& registered) : registered(registered), widened(registered)
    {
        for (const auto& entity : registered.entities())
            usedIds.insert(entity->getId());
    }

    // Keys of elements of the dimension, resolved as the copy-in resolves
    // them (EntityTable::resolve). A key the registered entities leave
    // unresolved becomes the Netgen number of its carried-over entity.
    void resolve(int dimension, const std::set<int>& keys, const SourceOf& sourceOf)
    {
        for (const int key : keys) {
            if (registered.resolve(dimension, key))
                continue;
            // No source: the copy-in stops with its own message.
            if (const auto source = sourceOf(key))
                widened.setNetgenNumber(dimension, key, carriedRowOf(source, dimension));
        }
    }

    // The registered entities followed by the carried-over ones.
    const EntityTable& table() const { return widened; }

private:
    // The row of the carried-over copy of source (made on first use, filed
    // under the dimension of the elements that first need it): its own id
    // while that is free, else the next id above all ids in use.
    EntityTable::Row carriedRowOf(const std::shared_ptr<MeshEntity>& source, int dimension)
    {
        const auto known = carried.find(source.get());
        if (known != carried.end())
            return known->second;
        int id = source->getId();
        if (usedIds.count(id))
            id = *usedIds.rbegin() + 1;
        usedIds.insert(id);
        auto copy = std::make_shared<MeshEntity>(source->getShape(), source->getName(), id);
        copy->setPrimary(source->isPrimary());
        const auto row = widened.add(copy, copy, dimension);
        carried.emplace(source.get(), row);
        return row;
    }

    const EntityTable& registered;
    EntityTable widened;
    std::set<int> usedIds;
    std::map<const MeshEntity*, EntityTable::Row> carried;
};

} // namespace

std::shared_ptr<Mesh> MeshGenerator::refine()
{
    if (!mesh)
        throw tavin_exception("Cannot refine mesh. Mesh to refine is not specified.");
    const auto ng = mesh->toNetgenMesh();
    openMeshingLog();
    markVolumeElements(*mesh, *ng);
    ng->bisect();

    CarriedOverEntities carriedOver(*table);
    carriedOver.resolve(1, keysOf(ng->getSegmentCount(), [&](int j) { return ng->getSegmentEdgeIndex(j); }),
                        numberedFrom(handOverEdges(*mesh)));
    carriedOver.resolve(2, keysOf(ng->getSurfaceElementCount(), [&](int j) { return ng->getSurfaceElementFaceIndex(j); }),
                        numberedFrom(handOverFaces(*mesh)));
    const auto source = mesh;
    carriedOver.resolve(3, keysOf(ng->getVolumeElementCount(), [&](int j) { return ng->getVolumeElementDomain(j); }),
                        [source](int domain) { return source->getEntityById(domain); });
    const auto result = copyMeshData(ng, carriedOver.table());
    flushMeshingLog();
    return result;
}
