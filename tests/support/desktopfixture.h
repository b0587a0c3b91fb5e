#pragma once

#include "support/testfiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>

#include <optional>

namespace orv {

/// A desktop of the test's own: the XDG data and config variables point into a temporary folder
/// while it lives (the system's folders out of reach), so the program entries a test installs
/// are the only ones there are.
class TTemporaryDesktop {
public:
    TTemporaryDesktop()
    {
        for (const char* name : Variables) {
            FOld.insert(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        }
        QDir root(FRoot.path());
        for (const char* folder : {"data/applications", "system/applications", "config", "xdg", "bin"})
            root.mkpath(QLatin1String(folder));
        // File types still come from the system's MIME database.
        QFile::link(QStringLiteral("/usr/share/mime"), FRoot.path() + QStringLiteral("/system/mime"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(DataHome()));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(FRoot.path() + QStringLiteral("/system")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(FRoot.path() + QStringLiteral("/config")));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(FRoot.path() + QStringLiteral("/xdg")));
        qunsetenv("XDG_CURRENT_DESKTOP");
    }
    ~TTemporaryDesktop()
    {
        RemoveTreeByBytes(QFile::encodeName(FRoot.path())); // names that are not UTF-8 included
        for (const char* name : Variables) {
            if (const std::optional<QByteArray> old = FOld.value(name))
                qputenv(name, *old);
            else
                qunsetenv(name);
        }
    }
    TTemporaryDesktop(const TTemporaryDesktop&) = delete;
    TTemporaryDesktop& operator=(const TTemporaryDesktop&) = delete;

    bool IsValid() const { return FRoot.isValid(); }
    QString Root() const { return FRoot.path(); }
    QString DataHome() const { return FRoot.path() + QStringLiteral("/data"); }

    /// Installs a program entry under $XDG_DATA_HOME/applications (or the system data folder).
    bool AddEntry(const QString& id, const QByteArray& text, bool system = false) const
    {
        return Write(FRoot.path() + (system ? QStringLiteral("/system") : QStringLiteral("/data")) +
                         QStringLiteral("/applications/") + id,
                     text);
    }
    /// A plain entry named name that opens the types with exec.
    bool AddApp(const QString& id, const QString& name, const QString& mimeTypes, const QString& exec,
                bool system = false) const
    {
        return AddEntry(id,
                        QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nMimeType=%3\n")
                            .arg(name, exec, mimeTypes)
                            .toUtf8(),
                        system);
    }
    /// The user's mimeapps.list in $XDG_CONFIG_HOME.
    bool WriteMimeApps(const QByteArray& text) const
    {
        return Write(FRoot.path() + QStringLiteral("/config/mimeapps.list"), text);
    }
    /// A script that appends each of its arguments, NUL-terminated, to Recorded(): a program to
    /// run from an entry and see exactly what it was given. One printf per run, so runs started
    /// together append whole records, in whichever order they finish.
    QString Recorder() const
    {
        const QString script = FRoot.path() + QStringLiteral("/bin/record-args");
        Write(script, "#!/bin/sh\nprintf '%s\\0' \"$@\" >> '" + QFile::encodeName(Recorded()) +
                          "'\necho >> '" + QFile::encodeName(Recorded()) + ".runs'\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return script;
    }
    QString Recorded() const { return FRoot.path() + QStringLiteral("/recorded"); }
    /// How many times the recorder ran.
    int RecorderRuns() const
    {
        QFile file(Recorded() + QStringLiteral(".runs"));
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }
    /// The recorded arguments so far.
    QByteArrayList RecordedArguments() const
    {
        QFile file(Recorded());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QByteArrayList arguments = file.readAll().split('\0');
        arguments.removeLast(); // after the last terminator
        return arguments;
    }

private:
    static bool Write(const QString& path, const QByteArray& text)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
    }

    static constexpr const char* Variables[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME",
                                                "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP"};
    QTemporaryDir FRoot;
    QHash<QByteArray, std::optional<QByteArray>> FOld;
};

} // namespace orv
