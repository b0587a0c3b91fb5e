#pragma once

#include "support/testfiles.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace orv {

/// A trash of the test's own: $XDG_DATA_HOME points into a temporary folder while it lives, so
/// deleting through the program never reaches the user's trash.
class TTemporaryTrash {
public:
    TTemporaryTrash() : FOld(qgetenv("XDG_DATA_HOME")), FHadOld(qEnvironmentVariableIsSet("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(FData.path()));
    }
    ~TTemporaryTrash()
    {
        RemoveTreeByBytes(QFile::encodeName(FData.path()));
        if (FHadOld)
            qputenv("XDG_DATA_HOME", FOld);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    TTemporaryTrash(const TTemporaryTrash&) = delete;
    TTemporaryTrash& operator=(const TTemporaryTrash&) = delete;

    bool IsValid() const { return FData.isValid(); }
    /// The trash's folders, by their bytes.
    QByteArray Files() const { return QFile::encodeName(FData.path()) + "/Trash/files"; }
    QByteArray Info() const { return QFile::encodeName(FData.path()) + "/Trash/info"; }

private:
    QTemporaryDir FData;
    QByteArray FOld;
    bool FHadOld;
};

/// While it lives, the calling thread obeys file permissions even as root: it drops the
/// capabilities that override them, so a test can see a read-only folder refuse a change.
class TObeyFilePermissions {
public:
    TObeyFilePermissions()
    {
        FHeader.version = _LINUX_CAPABILITY_VERSION_3;
        FHeader.pid = 0;
        if (::syscall(SYS_capget, &FHeader, FSaved) != 0)
            return;
        __user_cap_data_struct lowered[2];
        std::memcpy(lowered, FSaved, sizeof lowered);
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[capability / 32].effective &= ~(1u << (capability % 32));
        FLowered = ::syscall(SYS_capset, &FHeader, lowered) == 0;
    }
    ~TObeyFilePermissions()
    {
        if (FLowered)
            ::syscall(SYS_capset, &FHeader, FSaved);
    }
    TObeyFilePermissions(const TObeyFilePermissions&) = delete;
    TObeyFilePermissions& operator=(const TObeyFilePermissions&) = delete;

    /// Permissions are obeyed (always so for a user without those capabilities).
    bool Active() const { return FLowered || ::geteuid() != 0; }

private:
    __user_cap_header_struct FHeader{};
    __user_cap_data_struct FSaved[2]{};
    bool FLowered = false;
};

} // namespace orv
