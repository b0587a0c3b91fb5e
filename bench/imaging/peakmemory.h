#pragma once

#include <sys/resource.h>

namespace orv {

/// The process's peak resident memory so far, in KiB.
inline long PeakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace orv
