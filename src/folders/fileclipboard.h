#pragma once

#include <QObject>
#include <QSet>
#include <QStringList>

class QMimeData;

namespace orv {

/// What a paste does with the clipboard's files.
enum class TClipboardMode { None, Copy, Cut };

/// The program's own clipboard of picture files, shared by all folder views, mirrored on the
/// system clipboard so the desktop's file manager can paste what was copied here, and taking
/// over files copied or cut there.
class TFileClipboard : public QObject {
    Q_OBJECT

public:
    /// publish: also put the files on the system clipboard (off in tests that must not share it).
    explicit TFileClipboard(bool publish = true, QObject* parent = nullptr);

    const QStringList& FileClipboard() const { return FFileClipboard; }
    TClipboardMode ClipboardMode() const { return FClipboardMode; }
    bool HasFiles() const { return !FFileClipboard.isEmpty() && FClipboardMode != TClipboardMode::None; }
    bool IsCut() const { return HasFiles() && FClipboardMode == TClipboardMode::Cut; }
    /// The path waits to be moved by a paste (drawn ghosted).
    bool IsCutPath(const QString& path) const { return IsCut() && FPathSet.contains(path); }

    void SetFiles(const QStringList& paths, TClipboardMode mode);
    /// After a paste: the files stay listed but cannot be pasted again.
    void Consume();

signals:
    void Changed();

private:
    void SystemClipboardChanged();

    QStringList FFileClipboard;
    QSet<QString> FPathSet;
    TClipboardMode FClipboardMode = TClipboardMode::None;
    bool FPublish;
    bool FPublishing = false;
};

} // namespace orv
