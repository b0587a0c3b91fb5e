#pragma once

#include <QDialog>
#include <QSize>

class QFormLayout;

namespace orv {

/// "Properties": the file's own facts, for desktops whose file manager offers no properties
/// window of its own.
class TFilePropertiesDlg : public QDialog {
    Q_OBJECT

public:
    explicit TFilePropertiesDlg(QWidget* parent = nullptr);

    /// Fills the window for the file at path (exact bytes kept); dimensions of the picture shown.
    void ShowFile(const QString& path, QSize dimensions);
    /// The value shown beside a caption ("Size:"), for tests.
    QString Value(const QString& caption) const;

private:
    void AddRow(const QString& caption, const QString& value);

    QFormLayout* FForm;
};

} // namespace orv
