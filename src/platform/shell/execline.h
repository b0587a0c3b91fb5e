#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <vector>

namespace orv {

/// What the field codes %c, %i and %k of an Exec line stand for.
struct TExecContext {
    QString Name;         ///< %c
    QString Icon;         ///< %i becomes "--icon" and this, or nothing when empty
    QByteArray EntryPath; ///< %k
};

/// Turns a desktop entry's Exec value into the argument lists that run it on files, each
/// argument kept as bytes so a file name reaches the program exactly as the disk stores it. No
/// shell is involved: quoting is undone here. An entry with %F or %U runs once with every file;
/// one with %f or %u (or with no file code, which then gets the file appended) runs once per
/// file. %u and %U give file: URLs. The deprecated codes %d %D %n %N %v %m are dropped, "%%" is a
/// percent sign. False, with the reason, for a value that cannot be run safely: unbalanced
/// quotes, an unknown field code, a file code inside a quoted argument (where only a shell would
/// make sense of it) or a list code that does not stand alone.
bool ExpandExecLine(const QString& exec, const QByteArrayList& files, const TExecContext& context,
                    std::vector<QByteArrayList>& commands, QString* errorText = nullptr);

/// The file: URL of a local path, every byte outside the unreserved set percent-encoded.
QByteArray FileUrlOf(const QByteArray& path);

} // namespace orv
