#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

namespace orv {

/// Starts a program by the exact bytes of its path and arguments, in a session of its own, and
/// does not wait for it (nor leave a process to reap). False with the reason only when no process
/// could be made; whether the program itself starts is not followed. workingFolder, when given,
/// is the program's current folder (the program still starts when it cannot be entered).
bool StartDetached(const QByteArray& program, const QByteArrayList& arguments, QString* errorText = nullptr,
                   const QByteArray& workingFolder = {});

} // namespace orv
