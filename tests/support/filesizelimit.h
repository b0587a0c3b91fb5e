#pragma once

#include "core/filereplace.h"

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orv {

/// Files beyond limit bytes cannot be written by this process while it lives: a full disk that
/// a test can make as root, where permissions stop nothing. The signal of such a write is ignored
/// the way the program's start ignores it (IgnoreFileSizeSignal()); whether that start-up step
/// works is for RunUnderFileSizeLimit() to show.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(rlim_t limit)
    {
        IgnoreFileSizeSignal();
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

/// How a child process ended: its exit code, or the signal that killed it.
struct TChildEnd {
    bool Exited = false;
    int ExitCode = -1;
    int Signal = 0;
};

/// Runs work in a child process that starts as a fresh program does, with SIGXFSZ at its default
/// (a write past the limit kills), then runs start (the program's own start-up step, or nothing)
/// and work under a file-size limit of limit bytes. The child exits with what work returns.
inline TChildEnd RunUnderFileSizeLimit(rlim_t limit, const std::function<void()>& start,
                                       const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit limited{};
        getrlimit(RLIMIT_FSIZE, &limited);
        limited.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &limited);
        if (start)
            start();
        ::_exit(work());
    }
    TChildEnd end;
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return end;
    end.Exited = WIFEXITED(status);
    end.ExitCode = end.Exited ? WEXITSTATUS(status) : -1;
    end.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return end;
}

} // namespace orv
