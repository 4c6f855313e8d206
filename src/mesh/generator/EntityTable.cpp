/*
 * The table keeps parallel vectors indexed by row, plus maps from each kind of key to a row. Only
 * add appends rows, and it fills every vector and index in one pass, so the indexes stay in step
 * with the vectors. Lookups return row numbers that callers use to index entities() and
 * entityMeshes(). Netgen numbers and extra shapes are attached later through setNetgenNumber and
 * bindShape, which both refuse rows that do not exist yet.
 */
#include "mesh/generator/EntityTable.h"

#include "mesh/model/MeshEntity.h"
#include "tavin_exception.h"
#include "topology/TopoEntity.h"

#include <easylogging++.h>

namespace {

std::string described(const TopoEntity& entity, int dimension)
{
    return entity.getName() + " (dimension " + std::to_string(dimension) + ")";
}

// This helper is shared by the single-level indexes: a hit gives its row, a miss gives nullopt.
template <class Index, class Key>
std::optional<EntityTable::Row> lookUp(const Index& index, const Key& key)
{
    const auto found = index.find(key);
    if (found == index.end())
        return std::nullopt;
    return found->second;
}

} // namespace

EntityTable::Row EntityTable::add(const std::shared_ptr<TopoEntity>& entity,
                                  const std::shared_ptr<MeshEntity>& entityMesh)
{
    if (!entity)
        throw tavin_exception("EntityTable::add: no entity given");
    return add(entity, entityMesh, entity->getDimension());
}

EntityTable::Row EntityTable::add(const std::shared_ptr<TopoEntity>& entity,
                                  const std::shared_ptr<MeshEntity>& entityMesh, int dimension)
{
    if (!entity || !entityMesh)
        throw tavin_exception("EntityTable::add: no entity or entity mesh given");
    // The new row number is the size before any push_back, so it equals the index the entity gets
    // in entityList below.
    const Row row = entityList.size();
    const int id = entity->getId();
    // emplace never overwrites, so on a repeated id byId keeps the earlier row; this is what makes
    // id-only lookups answer the earlier entity.
    const auto [holder, first] = byId.emplace(id, row);
    if (!first) {
        const Row earlier = holder->second;
        LOG(WARNING) << "Entities " << described(*entityList[earlier], dimensions[earlier]) << " and "
                     << described(*entity, dimension) << " share id " << id
                     << "; a lookup that cannot tell them apart takes " << entityList[earlier]->getName();
    }
    entityList.push_back(entity);
    meshList.push_back(entityMesh);
    dimensions.push_back(dimension);
    // A repeated (dimension, id) pair likewise keeps its first row here.
    byKey.emplace(std::make_pair(dimension, id), row);
    // operator[] creates the name's vector on first use, and rows are appended in order, so
    // front() is the earliest row of that name.
    byName[entity->getName()].push_back(row);
    // This must follow the push_backs, because bindShape rejects a row not yet in entityList. If
    // another row already holds this shape, that earlier row keeps it.
    bindShape(entity->getShape(), row);
    return row;
}

std::optional<EntityTable::Row> EntityTable::find(int dimension, int id) const
{
    return lookUp(byKey, std::make_pair(dimension, id));
}

std::optional<EntityTable::Row> EntityTable::findByName(const std::string& name) const
{
    const auto found = byName.find(name);
    if (found == byName.end())
        return std::nullopt;
    // A vector in byName is only created together with a push_back, so front() always has an
    // element.
    return found->second.front();
}

std::vector<EntityTable::Row> EntityTable::allNamed(const std::string& name) const
{
    const auto found = byName.find(name);
    return found == byName.end() ? std::vector<Row>{} : found->second;
}

std::optional<EntityTable::Row> EntityTable::findByNetgenNumber(int dimension, int number) const
{
    const auto numbers = byNetgenNumber.find(dimension);
    if (numbers == byNetgenNumber.end())
        return std::nullopt;
    return lookUp(numbers->second, number);
}

std::optional<EntityTable::Row> EntityTable::findByShape(const TopoDS_Shape& shape) const
{
    if (shape.IsNull())
        return std::nullopt;
    // Seek gives a pointer to the bound row or null for an unbound shape, so one lookup serves
    // both as test and fetch.
    const Standard_Integer* row = byShape.Seek(shape);
    if (!row)
        return std::nullopt;
    return static_cast<Row>(*row);
}

void EntityTable::bindShape(const TopoDS_Shape& shape, Row row)
{
    if (row >= entityList.size())
        throw tavin_exception("EntityTable::bindShape: no row " + std::to_string(row));
    if (!shape.IsNull() && !byShape.IsBound(shape))
        byShape.Bind(shape, static_cast<Standard_Integer>(row));
}

std::optional<EntityTable::Row> EntityTable::resolve(int dimension, int number) const
{
    // Example: a segment carrying edge number 4 maps through setNetgenNumber if a
    // three-dimensional run recorded it; otherwise it is tried as the key (1, 4), then as id 4 in
    // any dimension.
    if (const auto numbered = findByNetgenNumber(dimension, number))
        return numbered;
    if (const auto keyed = find(dimension, number))
        return keyed;
    return lookUp(byId, number);
}

void EntityTable::setNetgenNumber(int dimension, int number, Row row)
{
    if (row >= entityList.size())
        throw tavin_exception("EntityTable::setNetgenNumber: no row " + std::to_string(row));
    // operator[] assigns, so the last row given a number wins.
    byNetgenNumber[dimension][number] = row;
}

std::map<int, int> EntityTable::netgenNumbers(int dimension) const
{
    std::map<int, int> ids;
    const auto numbers = byNetgenNumber.find(dimension);
    if (numbers != byNetgenNumber.end())
        for (const auto& [number, row] : numbers->second)
            ids.emplace(number, entityList[row]->getId());
    return ids;
}
