#pragma once

// What the worker processes of one meshing run cost, as the kernel reported
// when each was reaped (wait4).
struct WorkerUsage
{
    // Worker processes started.
    int workers = 0;
    // Their user plus system time, seconds.
    double processorSeconds = 0;
    // Their peak resident memory, kilobytes: summed over the workers, and
    // the largest. A worker's peak counts the pages of this process that it
    // shares from the fork on (resident here when it was forked), so the sum
    // counts those once per worker although they are in memory once.
    long peakKilobytesSum = 0;
    long peakKilobytesMax = 0;
    // This process's resident memory at each fork, kilobytes, summed: the
    // part of peakKilobytesSum that the workers at most share with it.
    long sharedAtForkKilobytesSum = 0;
};
