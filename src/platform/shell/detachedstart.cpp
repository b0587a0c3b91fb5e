#include "platform/shell/detachedstart.h"

#include <cerrno>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace orv {

bool StartDetached(const QByteArray& program, const QByteArrayList& arguments, QString* errorText,
                   const QByteArray& workingFolder)
{
    // Everything is prepared before fork: between fork and exec only async-signal-safe calls.
    QByteArrayList owned = QByteArrayList{program} + arguments;
    std::vector<char*> argv;
    for (QByteArray& argument : owned)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) {
        if (errorText)
            *errorText = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (child == 0) {
        // The grandchild runs the program; the child ends at once, so init adopts the program.
        const pid_t grandchild = ::fork();
        if (grandchild == 0) {
            ::setsid();
            if (!workingFolder.isEmpty() && ::chdir(workingFolder.constData()) != 0) {
                // started in the inherited folder rather than not at all
            }
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::_exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const bool started = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!started && errorText)
        *errorText = QStringLiteral("The program could not be started.");
    return started;
}

} // namespace orv
