#pragma once

#include "mesh/generator/parallel/EntityMessages.h"

#include <memory>
#include <sstream>

// In a worker process: everything the meshing code would say is held here
// instead of reaching the terminal, the log files or the meshing log, which
// the worker shares with its parent and the other workers (a worker writing
// there itself would interleave with them, and flush again what the parent
// had buffered when it forked). The merging process says it all again, in
// order (replayEntityNotes). Netgen's log streams, std::cout, std::cerr and
// std::clog and the easylogging++ records are taken over for the worker's
// life: only in a worker, which ends with _exit.
class WorkerOutput
{
public:
    WorkerOutput();
    ~WorkerOutput();
    WorkerOutput(const WorkerOutput&) = delete;
    WorkerOutput& operator=(const WorkerOutput&) = delete;

    // What was said since the last call (progress messages are added by
    // whoever posts them: see MeshGenerator's worker reporter).
    EntityNotes take();

private:
    struct Streams;
    std::unique_ptr<Streams> streams;
};

// Says the notes of a worker again in this process: log records at their
// level (except a record of the failure itself, which the failure raised
// here logs again), Netgen's output to the meshing log, the standard output
// to std::cout. Progress messages are the caller's.
void replayEntityNotes(const EntityNotes& notes, const std::string& failure);
