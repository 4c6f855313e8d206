#include "topology/description/GeometryData.h"

#include "tavin_exception.h"
#include "topology/ShapeAlgorithms/ShapeGeometry.h"
#include "topology/ShapeAlgorithms/ShapeQueries.h"
#include "topology/description/ParallelErrors.h"

#include <TopoDS.hxx>
#include <gp_Dir.hxx>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// A face whose normal is within this angle of -z faces down.
constexpr double downwardTolerance = 0.05;

template <class GroupList>
std::set<std::string> memberNames(const GroupList& groups)
{
    std::set<std::string> names;
    for (const auto& group : groups) {
        for (const auto& entity : group->getEntities())
            names.insert(entity->getName());
    }
    return names;
}

bool contains(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The shape query that decides adjacency: a solid and a face are neighbours
// when they have a face in common, a face and an edge when they have an edge.
bool areNeighbours(int dimension, const TopoDS_Shape& whole, const TopoDS_Shape& part)
{
    if (dimension == 3)
        return commonHasFace(whole, part);
    if (dimension == 2)
        return commonHasEdge(whole, part);
    return false;
}

// Refills one group with the entities of its level that are the same
// geometry as its current shape. Only the group is written; the entity list
// is read.
template <class GroupType>
void rematchEntities(GroupType& group, const GeometryData::EntityList& entities, int level)
{
    TopoDS_Shape current = group.getShape();
    group.clearEntities();
    for (const auto& entity : entities) {
        if (entity->getType() == level && isSameShape(entity->getShape(), current))
            group.addEntity(entity);
    }
    group.setId(0);
}

// The matching runs in parallel (the equality tests are safe on shapes shared
// between threads); the groups' shapes are fused afterwards, one group at a
// time, because the general fuse reads the triangulations the equality tests
// write.
template <class GroupList>
void regroupAll(GroupList& groups, const GeometryData::EntityList& entities, int level)
{
    ParallelErrors errors;
    const long count = static_cast<long>(groups.size());
#pragma omp parallel for schedule(static)
    for (long i = 0; i < count; ++i) {
        errors.run([&]() { rematchEntities(*groups[i], entities, level); });
    }
    errors.rethrow();
    for (const auto& group : groups)
        group->update();
}

} // namespace

void GeometryData::validate() const
{
    if (workingDirectory.empty())
        throw tavin_exception("Working directory not set in GeometryData. Please report this to Tavin support!");
    std::vector<std::string> names;
    for (const auto& domain : domains)
        names.push_back(domain->getName());
    for (const auto& boundary : boundaries)
        names.push_back(boundary->getName());
    std::sort(names.begin(), names.end());
    if (std::adjacent_find(names.begin(), names.end()) != names.end())
        throw tavin_exception("Names of boundaries and domains are not unique! Please rename boundaries or domains!");
}

void GeometryData::prepare()
{
    validate();
    if (dimension == 0)
        computeDimension();
    if (dimension == 2)
        orientFaces2D();
    if (shapeChanged) {
        regroup();
        shapeChanged = false;
    }
    addAutomaticBoundaries();
    addAutomaticDomains();
    computeRelations();
}

void GeometryData::orientFaces2D()
{
    const gp_Dir up(0.0, 0.0, 1.0);
    bool turned = false;
    for (const auto& entity : entities) {
        TopoDS_Shape shape = entity->getShape();
        // Only single faces have one normal; a compound of faces keeps its
        // orientation.
        if (entity->getType() != TopoEntity::FACE || shape.ShapeType() != TopAbs_FACE)
            continue;
        if (getFaceNormal(shape).Angle(up) >= M_PI - downwardTolerance) {
            entity->setShape(shape.Oriented(TopAbs_REVERSED));
            turned = true;
        }
    }
    if (turned)
        calculatePartition();
}

void GeometryData::regroup()
{
    // The links name groups as they were; they are computed again afterwards.
    clearGroupLinks();
    regroupAll(domains, entities, dimension);
    regroupAll(boundaries, entities, dimension - 1);
}

// Entities without a kind (shells, vertices) are never written to the
// description, so a group made of one could not be read back; they get none.
void GeometryData::addAutomaticBoundaries()
{
    std::set<std::string> grouped = memberNames(boundaries);
    for (const auto& entity : entities) {
        int kind = entity->getType();
        if (kind == TopoEntity::UNDEFINED || kind == dimension || kind == dimension - 2
            || grouped.count(entity->getName()))
            continue;
        auto boundary = std::make_shared<BoundaryGroup>();
        boundary->setName(entity->getName());
        boundary->setLabel(entity->getName());
        boundary->setId(nextGroupId());
        if (groupMode != GroupMode::GROUPS_FROM_ALL_ENTITIES) {
            boundary->setRole("indefinite");
            boundary->setIndefinite();
        }
        boundary->addEntity(entity);
        boundary->update();
        boundaries.push_back(boundary);
    }
}

void GeometryData::addAutomaticDomains()
{
    std::set<std::string> grouped = memberNames(domains);
    for (const auto& entity : entities) {
        int kind = entity->getType();
        if (kind == TopoEntity::UNDEFINED || kind != dimension || grouped.count(entity->getName()))
            continue;
        auto domain = std::make_shared<DomainGroup>();
        domain->setName(entity->getName());
        domain->setLabel(entity->getName());
        domain->setId(nextGroupId());
        domain->addEntity(entity);
        domain->update();
        domains.push_back(domain);
    }
}

void GeometryData::computeRelations()
{
    if (relations.empty())
        computeEntityRelations();
    computeGroupLinks();
}

void GeometryData::computeEntityRelations()
{
    for (const auto& entity : entities)
        relations[entity->getName()];
    for (const auto& whole : entities) {
        if (whole->getType() != dimension)
            continue;
        for (const auto& part : entities) {
            if (part->getType() != dimension - 1)
                continue;
            std::vector<std::string>& partNeighbours = relations[part->getName()];
            // A face lies between at most two solids (an edge between two
            // faces in 2D): once both are known the costly test is skipped.
            if (partNeighbours.size() >= 2)
                continue;
            if (areNeighbours(dimension, whole->getShape(), part->getShape())) {
                relations[whole->getName()].push_back(part->getName());
                partNeighbours.push_back(whole->getName());
            }
        }
    }
}

void GeometryData::computeGroupLinks()
{
    static const std::vector<std::string> none;
    auto neighboursOf = [this](const std::string& name) -> const std::vector<std::string>& {
        auto found = relations.find(name);
        return found == relations.end() ? none : found->second;
    };
    for (const auto& boundary : boundaries) {
        boundary->clearInDomain();
        for (const auto& entity : boundary->getEntities())
            entity->clearMarked();
    }
    for (const auto& domain : domains) {
        std::vector<std::string> domainNames;
        for (const auto& entity : domain->getEntities())
            domainNames.push_back(entity->getName());
        for (const auto& member : domain->getEntities()) {
            const std::vector<std::string>& memberNeighbours = neighboursOf(member->getName());
            for (const auto& boundary : boundaries) {
                Group::EntityList boundaryEntities = boundary->getEntities();
                std::size_t inside = 0;
                for (const auto& entity : boundaryEntities) {
                    const std::vector<std::string>& neighbours = neighboursOf(entity->getName());
                    if (neighbours.size() == 2 && contains(domainNames, neighbours[0])
                        && contains(domainNames, neighbours[1]) && !entity->isMarked()) {
                        entity->setMarked();
                        ++inside;
                    }
                    if (contains(memberNeighbours, entity->getName())) {
                        domain->addBoundaryLink(boundary);
                        boundary->addDomainLink(domain);
                    }
                }
                if (inside == boundaryEntities.size() && inside >= 1 && !boundary->isInDomain())
                    boundary->setInDomain();
            }
        }
    }
}

void GeometryData::clearGroupLinks()
{
    for (const auto& domain : domains)
        domain->clearBoundaries();
    for (const auto& boundary : boundaries)
        boundary->clearDomains();
}
