#pragma once

#include <csignal>
#include <sys/resource.h>

namespace orv {

/// Files beyond limit bytes cannot be written by this process while it lives: a full disk that
/// a test can make as root, where permissions stop nothing.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t limit)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limited = FOld;
        limited.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~TFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &FOld); }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit FOld{};
};

} // namespace orv
