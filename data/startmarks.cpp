#include "startmarks.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <unistd.h>

namespace startmarks {
namespace {

double nowMs(clockid_t clock)
{
    timespec ts;
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The kernel's start of the process (field 22 of /proc/self/stat, in clock
// ticks since boot) on the boot-time clock: ten-millisecond steps, so the
// first mark also gives the time since the first mark of main().
double processStart()
{
    FILE *f = std::fopen("/proc/self/stat", "r");
    if (!f)
        return nowMs(CLOCK_BOOTTIME);
    char buf[1024];
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    buf[n] = 0;
    // Fields after the command name, which may hold blanks, closed by ')'.
    const char *p = buf;
    for (const char *q = buf; *q; ++q)
        if (*q == ')')
            p = q + 1;
    unsigned long long ticks = 0;
    int field = 2;
    for (const char *q = p; *q && field < 22; ++q)
        if (*q == ' ' && ++field == 22)
            ticks = std::strtoull(q + 1, nullptr, 10);
    return ticks * 1e3 / double(sysconf(_SC_CLK_TCK));
}

const bool on = std::getenv("TAVREL_START_MARKS") != nullptr;

} // namespace

bool enabled()
{
    return on;
}

void mark(const char *what)
{
    if (!on)
        return;
    static std::mutex lock;
    const std::lock_guard<std::mutex> hold(lock);
    static const double start = processStart();
    static double last = -1;
    const double now = nowMs(CLOCK_BOOTTIME);
    // The processor time of this thread and of the whole process so far.
    std::fprintf(stderr, "start-mark %8.2f ms %+8.2f  cpu thread %7.2f process %7.2f  %s\n", now - start,
                 last < 0 ? 0.0 : now - last, nowMs(CLOCK_THREAD_CPUTIME_ID), nowMs(CLOCK_PROCESS_CPUTIME_ID), what);
    last = now;
}

} // namespace startmarks
