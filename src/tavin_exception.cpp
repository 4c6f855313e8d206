/*
 * Implements the exception's side effects. Each construction logs the message, captures the stack
 * and has a worker thread write a dump; write_dump does the same without a thread.
 */
#include "tavin_exception.h"

#include "ProcessDump.h"

#include <easylogging++.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <exception>
#include <thread>

namespace {

void writeDumpAndLog(const DumpContext& context)
{
    // Every attempt takes from the shared budget first, so repeated failures stop producing files
    // once it is spent.
    if (!processDumpBudget().take()) {
        LOG(ERROR) << "Exception dump skipped: dump limit reached (" << processDumpBudget().skipped()
                   << " skipped so far)";
        return;
    }
    std::string path;
    try {
        path = writeMiniDump(&context);
    } catch (const std::exception&) {
        // An exception thrown here would escape the exception's own constructor; the path is
        // cleared so the failure is only logged.
        path.clear(); // a failed dump must never end the process
    }
    if (path.empty())
        LOG(ERROR) << "Cannot write exception dump";
    else
        LOG(ERROR) << "Exception dump written to " << path;
}

} // namespace

tavin_exception::tavin_exception(const std::string& message)
    : std::domain_error(message)
{
    LOG(ERROR) << message;
    // The stack is taken here, on the raising thread; the worker only writes it.
    DumpContext context;
    context.message = message;
    context.threadId = static_cast<long>(syscall(SYS_gettid));
    context.stackFrames = captureStack();
    // Capturing context by reference is valid because join returns only after the worker finishes,
    // while context is still alive.
    std::thread worker([&context] { writeDumpAndLog(context); });
    worker.join();
}

void tavin_exception::write_dump(const std::string& message)
{
    DumpContext context;
    context.message = message;
    context.threadId = static_cast<long>(syscall(SYS_gettid));
    context.stackFrames = captureStack();
    writeDumpAndLog(context);
}
