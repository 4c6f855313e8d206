/*
 * Maps file node ids to mesh ids, storing only the ids that break the run 1, 2, 3..., which map to
 * themselves.
 */
#include "mesh/io/GmshNodeNumbering.h"

bool GmshNodeNumbering::add(int fileId, int meshId)
{
    if (stepping && fileId == meshId && fileId == inStep + 1) {
        inStep = fileId;
        return true;
    }
    stepping = false;
    // Ids in the run count as already seen.
    if (fileId >= 1 && fileId <= inStep)
        return false;
    return others.emplace(fileId, meshId).second;
}

int GmshNodeNumbering::meshIdOf(int fileId) const
{
    if (fileId >= 1 && fileId <= inStep)
        return fileId;
    auto found = others.find(fileId);
    return found == others.end() ? 0 : found->second;
}
