#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

namespace orv {

/// The dialog that asks for a new name of a picture or of a folder.
class TRenameDlg : public QDialog {
    Q_OBJECT

public:
    explicit TRenameDlg(QWidget* parent = nullptr);

    /// A picture: caption "Rename Image File", its type shown; the text is the name without extension.
    void PrepareForFile(const QString& text, const QString& fileType);
    /// A folder: caption "Rename Folder", no type.
    void PrepareForFolder(const QString& text);
    QString Text() const;

    QLabel* FLabel;
    QLineEdit* FEdit;
    QLabel* FileTypeLabel;
    QLabel* FileTypeValue;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace orv
