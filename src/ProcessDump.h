#pragma once

#include "DumpBudget.h"

#include <csignal>
#include <string>
#include <vector>

// Process dumps: text files in the dump folder (TEMP + "/tavin/") that hold a
// message, the local time, the process and thread ids, a symbolised stack
// trace and the loaded modules of the process.
//
// The dump folder lies below a temporary folder that other users share, so
// it is used only as a PrivateFolder (owned by the user, mode 0700, no link);
// when it is refused, dumps go to TEMP + "/tavin-<uid>/" under the same rule,
// and when that is refused too, no dump is written. Dump files are created
// exclusively (never replacing or following anything) with mode 0600, and
// their names end in a random part that another user cannot guess.

// What a dump records besides the process itself; null fields mean "unknown".
struct DumpContext
{
    std::string message;
    long threadId = 0;                 // the thread the error or fault came from
    std::vector<void*> stackFrames;    // captured on that thread
};

// The temporary folder: "TEMP", else "TMPDIR", else "/tmp". Prints the
// "Environment variable TEMP not found." notice when TEMP is missing.
std::string getTempFolder();

// TEMP + "/tavin/": where dumps go when that folder is private.
std::string getDumpFolder();

// The private folder dumps really go to (see above), created when missing,
// with "/" at the end; "" when no private folder can be had.
std::string getPrivateDumpFolder();

// Advances the process-wide dump counter (modulo 10, safe across threads) and
// returns "%Y-%m-%d-%H%M%S-<digit>-<16 random hexadecimal digits>" for the
// current local time.
std::string makeDumpName();

// The process-wide budget of exception dumps (100 per process, 10 per
// minute); tavin_exception takes one dump from it per error. A host may set
// other limits with reset().
DumpBudget& processDumpBudget();

// Writes one dump into the private dump folder; returns its path, or "" when
// it could not be written. A null context writes a dump of the calling thread
// with no message. Does not consult the budget.
std::string writeMiniDump(const DumpContext* context);

// Captures the calling thread's stack (up to 64 frames).
std::vector<void*> captureStack();

// Fatal-signal filter: writes a dump of the faulting thread with
// async-signal-safe calls only, prints "Crash dump written to: <path>\n" (or
// "Cannot write dump\n") on standard output, and lets the signal end the
// process. Installed by a host with installCrashDumpFilter().
void crashDumpFilter(int signal, siginfo_t* info, void* context);

// Installs crashDumpFilter for SIGSEGV, SIGABRT, SIGFPE, SIGBUS and SIGILL.
// Everything the filter cannot compute safely later (the dump folder, the
// time-zone offset) is fixed here.
void installCrashDumpFilter();
