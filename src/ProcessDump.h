#pragma once

#include <csignal>
#include <string>
#include <vector>

// Process dumps: text files in the dump folder (TEMP + "/tavin/") that hold a
// message, the local time, the process and thread ids, a symbolised stack
// trace and the loaded modules of the process.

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

// TEMP + "/tavin/".
std::string getDumpFolder();

// Advances the process-wide dump counter (modulo 10, safe across threads) and
// returns "%Y-%m-%d-%H%M%S-<digit>" for the current local time.
std::string makeDumpName();

// Writes one dump; returns its path, or "" when it could not be written.
// A null context writes a dump of the calling thread with no message.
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
