#pragma once

#include <functional>

namespace orv {

/// Progress reports and the abort signal of a long read or write. Both parts may be empty.
struct TProgress {
    std::function<void(int percent)> Report;
    std::function<bool()> Aborted;

    void Step(int percent) const
    {
        if (Report)
            Report(percent);
    }
    bool IsAborted() const { return Aborted && Aborted(); }
};

} // namespace orv
