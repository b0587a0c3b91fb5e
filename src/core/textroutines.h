#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace orv {

// Small text routines shared by windows and dialogs.

/// A byte count for status bars and result lists: "1023 bytes", then KB, MB or GB with two
/// decimals and the user's thousands and decimal separators ("1.50 KB"). Counts beyond 4 GiB
/// stay in GB ("5.00 GB", "2,048.00 GB").
QString SizeText(quint64 byteCount);

/// Appends the pieces of text between separators to list, each trimmed when trim is set;
/// empty pieces are left out.
void SplitList(const QString& text, QChar separator, QStringList& list, bool trim);

/// The items of list with the separator between them.
QString JoinList(const QStringList& list, QChar separator);

/// The short name of a folder or web address, for tab captions: the host of a web address,
/// otherwise the last part of the path ("/a/pics" gives "pics", "/a/pics/" gives "pics/",
/// "/" stays "/").
QString DisplayName(const QString& text);

/// The timer interval of an animation frame whose delay is given in hundredths of a second:
/// ten times that, kept between 50 and 10000.
int FrameDelayToMilliseconds(int delay);

} // namespace orv
