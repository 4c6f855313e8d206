#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// One worker process forked from this one, with a pipe for its tasks and a
// pipe for its results. The object owns the process: it is killed and
// reaped at the latest when the object goes, so that none outlives its
// owner (the worker also dies with this process: PR_SET_PDEATHSIG).
//
// The child runs only the body given to the constructor and ends with _exit:
// it never returns into the caller's code, runs no atexit handlers and
// flushes none of the streams it inherited. Fatal signals get their default
// action in it, so that a crash ends it by that signal and is reported as
// such.
class WorkerProcess
{
public:
    // Forks. In the child: the parent's pipe ends and every descriptor of
    // closeInChild (other workers' pipes) are closed, then
    // _exit(body(taskFd, resultFd)). Throws tavin_exception when the pipes
    // or the process cannot be made.
    WorkerProcess(const std::function<int(int taskFd, int resultFd)>& body, const std::vector<int>& closeInChild);
    ~WorkerProcess();
    WorkerProcess(const WorkerProcess&) = delete;
    WorkerProcess& operator=(const WorkerProcess&) = delete;

    pid_t pid() const { return processId; }
    // The parent's ends: writing tasks, reading results (-1 once closed).
    int taskDescriptor() const { return taskFd; }
    int resultDescriptor() const { return resultFd; }
    // Closing the task pipe tells the worker that no task follows.
    void closeTasks();
    void closeResults();

    // Waits for the worker to end, killing it first when kill is true; the
    // first call waits, later ones return at once. True once reaped.
    void reap(bool kill);
    bool isReaped() const { return reaped; }
    // How it ended, to follow "it": "was killed by signal 11 (Segmentation
    // fault)", "exited with status 3", "ended without a result" (status 0).
    // Valid once reaped.
    std::string ending() const;
    int exitStatus() const { return status; }
    const rusage& usage() const { return resources; }

private:
    pid_t processId = -1;
    int taskFd = -1;
    int resultFd = -1;
    bool reaped = false;
    int status = 0;
    rusage resources{};
};
