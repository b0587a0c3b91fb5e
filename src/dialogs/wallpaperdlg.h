#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace orv {

/// "Set Desktop Wallpaper": asks how the shown picture is laid on the desktop. It only collects
/// the choice; the caller scales, writes and applies the picture.
class TWallPaperDlg : public QDialog {
    Q_OBJECT

public:
    explicit TWallPaperDlg(QWidget* parent = nullptr);

    /// The picture's name, shown (cut off by the dialog's width) and in full as the hint.
    void SetPictureName(const QString& name);
    /// 0 "Center", 1 "Tile", 2 "Stretch"; kept from one showing to the next.
    int DisplayChoice() const;

    QLabel* LblName;
    QComboBox* CmbDisplay;
    QPushButton* BtnOkay;
    QPushButton* BtnCancel;
};

} // namespace orv
