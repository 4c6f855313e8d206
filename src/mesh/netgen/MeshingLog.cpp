#include <mystdlib.h>
#include <meshing.hpp>

#include "mesh/netgen/NetgenMesh.h"
#include "misc/Environment.h"

#include <fstream>
#include <iostream>
#include <set>
#include <string>

namespace {

// The process-wide meshing log: Netgen's log stream is process-wide too.
struct MeshingLog
{
    std::ofstream stream;
    std::string path;
    std::set<std::string> reportedFailures;
};

MeshingLog& meshingLog()
{
    static MeshingLog log;
    return log;
}

} // namespace

void openMeshingLog()
{
    MeshingLog& log = meshingLog();
    const std::string path = getDatedLogPrefix() + ".tavin-meshing.log";
    // A new day (or another TEMP) starts the new day's log rather than
    // writing on into yesterday's file.
    if (log.stream.is_open() && log.path != path)
        log.stream.close();
    if (!log.stream.is_open()) {
        // The dated prefix lies in the private dump folder, which asking for
        // it creates when missing (as on a fresh machine). When that folder
        // cannot be made the log is not written into a shared folder.
        log.stream.clear();
        log.stream.open(path, std::ios::app);
        log.path = path;
    }
    if (log.stream.is_open()) {
        netgen::mycout = &log.stream;
        netgen::myerr = &log.stream;
        return;
    }
    netgen::mycout = &std::cout;
    netgen::myerr = &std::cerr;
    if (log.reportedFailures.insert(path).second)
        std::cerr << "Could not open meshing.log file. Meshing log will be redrected to cout" << std::endl;
}

void flushMeshingLog()
{
    MeshingLog& log = meshingLog();
    if (log.stream.is_open())
        log.stream.flush();
    if (netgen::mycout)
        netgen::mycout->flush();
}
