// Where the start-up's time goes: with TAVREL_START_MARKS set, each mark
// prints to standard error the time since the process began (milliseconds,
// from the kernel's start time of the process) and since the mark before,
// with the processor time of the marking thread and of the process.
// Unset, a mark costs one test of a flag.
#pragma once

namespace startmarks {

bool enabled();
void mark(const char *what);

} // namespace startmarks
