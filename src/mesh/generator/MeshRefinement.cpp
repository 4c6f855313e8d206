// Refinement of a marked mesh by Netgen's bisection.
#include "mesh/generator/MeshGenerator.h"

#include "mesh/netgen/HandOverNumbering.h"
#include "mesh/model/Mesh.h"
#include "mesh/model/MeshEntity.h"
#include "mesh/netgen/NetgenMesh.h"
#include "tavin_exception.h"
#include "topology/TopoEntity.h"

#include <algorithm>
#include <functional>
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

// The entities a refined mesh is copied in with: the generator's registered
// ones, widened so that every Netgen number the copy-in would not resolve to
// a registered entity resolves to the entity it came from, carried over: a
// refined mesh read back from a file keeps all its elements even where the
// generator registered other entities. Numbers that do resolve are left
// alone.
class CarriedOverEntities
{
public:
    explicit CarriedOverEntities(const std::vector<std::shared_ptr<TopoEntity>>& registered) : all(registered)
    {
        for (const auto& entity : registered)
            registeredIds.insert(entity->getId());
        usedIds = registeredIds;
    }

    // Keys looked up through map as the copy-in does: map[key] when the map
    // holds the key, else key itself as entity id. Keys that name no
    // registered entity are added to map, pointing at their carried-over
    // entity.
    void resolve(const std::set<int>& keys, std::map<int, int>& map, const SourceOf& sourceOf)
    {
        for (const int key : keys) {
            const auto mapped = map.find(key);
            if (registeredIds.count(mapped == map.end() ? key : mapped->second))
                continue;
            // No source: the copy-in stops with its own message.
            if (const auto source = sourceOf(key))
                map[key] = carriedIdOf(source);
        }
    }

    // The registered entities followed by the carried-over ones.
    const std::vector<std::shared_ptr<TopoEntity>>& entities() const { return all; }

private:
    // The id of the carried-over copy of source (made on first use): its own
    // id while that is free, else the next id above all ids in use.
    int carriedIdOf(const std::shared_ptr<MeshEntity>& source)
    {
        const auto known = carried.find(source.get());
        if (known != carried.end())
            return known->second;
        int id = source->getId();
        if (usedIds.count(id))
            id = *usedIds.rbegin() + 1;
        usedIds.insert(id);
        auto copy = std::make_shared<TopoEntity>(source->getShape(), source->getName(), id);
        copy->setPrimary(source->isPrimary());
        all.push_back(copy);
        carried.emplace(source.get(), id);
        return id;
    }

    std::vector<std::shared_ptr<TopoEntity>> all;
    std::set<int> registeredIds;
    std::set<int> usedIds;
    std::map<const MeshEntity*, int> carried;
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

    CarriedOverEntities carriedOver(entities);
    std::map<int, int> edges = edgeIndexMap, faces = faceIndexMap, solids = solidIndexMap;
    carriedOver.resolve(keysOf(ng->getSegmentCount(), [&](int j) { return ng->getSegmentEdgeIndex(j); }), edges,
                        numberedFrom(handOverEdges(*mesh)));
    carriedOver.resolve(keysOf(ng->getSurfaceElementCount(), [&](int j) { return ng->getSurfaceElementFaceIndex(j); }),
                        faces, numberedFrom(handOverFaces(*mesh)));
    const auto source = mesh;
    carriedOver.resolve(keysOf(ng->getVolumeElementCount(), [&](int j) { return ng->getVolumeElementDomain(j); }),
                        solids, [source](int domain) { return source->getEntityById(domain); });
    const auto result = copyMeshData(ng, carriedOver.entities(), edges, faces, solids);
    flushMeshingLog();
    return result;
}
