#pragma once

#include <TopoDS_Shape.hxx>

#include <chrono>
#include <functional>
#include <string>

// OCCT's STEP and IGES readers trust their input: one dangling reference or a
// block of garbage in a file can make the transfer dereference null pointers
// and end the whole process. The readers therefore run in a child process
// (fork, no exec): the child reads and transfers, and sends the shape back in
// OCCT's binary BREP form through a pipe; a crash, a hang or a failure in the
// child becomes one error in the caller, and the caller's process is never
// touched by what the reader does.

// What a reader run in a child reports: the shape, or why the file was
// refused (a non-empty message, which the caller raises as tavin_exception).
// With an empty shape, a notice may say why nothing was read; the caller
// prints it (the child prints nothing: a copy of the output streams' locks
// could be held).
struct ShapeReadOutcome
{
    TopoDS_Shape shape;
    std::string refusal;
    std::string notice;
};

// Runs `read` in a forked child and returns its outcome. The child resets the
// fatal-signal handlers (a crash there is not the host's crash), turns any
// exception (OCCT's Standard_Failure too) into a refusal, and ends with
// _exit. The child is killed when it has not finished within `timeout`.
// Crash, timeout and an unreadable answer become refusals that name `path`:
//   "Could not read CAD file <path>: the reader crashed (<signal>)"
//   "Could not read CAD file <path>: the reader did not finish within <n> s"
//   "Could not read CAD file <path>: the reader stopped unexpectedly (exit status <n>)"
// When no child can be started, `read` runs in this process, guarded only
// against exceptions.
//
// The child is a copy of a process that may run other threads: it must not
// wait for a lock another thread held at the fork. The readers it runs lock
// nothing of ours, and it neither logs nor raises tavin_exception (which
// would log and dump); it only reads, transfers and writes to the pipe.
ShapeReadOutcome readShapeInChild(const std::string& path, const std::function<ShapeReadOutcome()>& read,
                                  std::chrono::seconds timeout = std::chrono::minutes(10));
