/*
 * Lists a folder's sub-folders and makes single folders, working on the exact file-name bytes
 * through EncodeFileName and DecodeFileName. Failures are turned into readable text from strerror.
 */
#include "core/subfolders.h"

#include "core/nativefilename.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace orv {

bool ListSubFolders(const QString& folder, QStringList& names, bool hidden, QString* errorText)
{
    const auto fail = [&](int error) {
        if (errorText)
            *errorText = QStringLiteral("Cannot read the folder %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(error)));
        return false;
    };
    DIR* dir = ::opendir(EncodeFileName(folder).constData());
    if (!dir)
        return fail(errno);
    const int dirFd = ::dirfd(dir);
    int error = 0;
    for (;;) {
        // readdir returns null both at the end and on error; clearing errno first is the only way
        // to tell the two apart.
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            error = errno;
            break;
        }
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0 || (!hidden && name[0] == '.'))
            continue;
        bool isFolder = entry->d_type == DT_DIR;
        // Links and entries of unknown type are checked with fstatat, which follows links, so a
        // link to a folder counts and a broken link does not.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isFolder = ::fstatat(dirFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder)
            names << DecodeFileName(QByteArray(name));
    }
    ::closedir(dir);
    // The directory is closed before an error is reported, so a read error partway through still
    // releases it.
    return error == 0 || fail(error);
}

bool NativeMakeFolder(const QString& path, QString* errorText)
{
    if (::mkdir(EncodeFileName(path).constData(), 0777) == 0)
        return true;
    if (errorText)
        *errorText = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

} // namespace orv
