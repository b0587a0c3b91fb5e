/*
 * Decides what happens to a web settings file found in the application directory, then carries
 * that choice out. The dialog offers three radio buttons in one group, with Move preselected, and
 * a single Continue button that accepts. ChosenAction maps whichever button is checked to the
 * enum. The static CheckTransfer returns true at once when TSiteFile::NeedsTransfer says there is
 * nothing to do. Otherwise it takes the action from the ask callback, sends a Delete to the trash,
 * and passes Move or Copy to TSiteFile::Transfer.
 */
#include "web/ui/initransferdlg.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orv {

TIniTransferDlg::TIniTransferDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TIniTransferDlg"));
    setWindowTitle(QStringLiteral("WWW Settings File - Action Required"));
    auto* column = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("A web settings file has been found in the Orvella application directory. "
                                           "Orvella now stores this settings file in a seperate folder for each user."),
                            this);
    text->setWordWrap(true);
    column->addWidget(text);
    auto* group = new QGroupBox(QStringLiteral("What do you want to do with this file?"), this);
    auto* choices = new QVBoxLayout(group);
    RbMove = new QRadioButton(QStringLiteral("Move it to your settings folder"), group);
    RbCopy = new QRadioButton(QStringLiteral("Copy it to your settings folder"), group);
    RbDelete = new QRadioButton(QStringLiteral("Delete it"), group);
    // With Move checked from the start, ChosenAction has an answer even when the dialog is closed
    // without the user touching a choice.
    RbMove->setChecked(true);
    for (QRadioButton* choice : {RbMove, RbCopy, RbDelete})
        choices->addWidget(choice);
    column->addWidget(group);
    auto* button = new QPushButton(QStringLiteral("Continue"), this);
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this, &QDialog::accept);
    column->addWidget(button, 0, Qt::AlignRight);
}

// Move is the fallback whenever neither Copy nor Delete is checked.
TIniTransferAction TIniTransferDlg::ChosenAction() const
{
    if (RbCopy->isChecked())
        return TIniTransferAction::Copy;
    if (RbDelete->isChecked())
        return TIniTransferAction::Delete;
    return TIniTransferAction::Move;
}

bool TIniTransferDlg::CheckTransfer(const QString& legacyPath, const QString& userPath,
                                    const std::function<TIniTransferAction()>& ask)
{
    if (!TSiteFile::NeedsTransfer(legacyPath, userPath))
        return true;
    // An empty ask function means Move is taken without showing anything.
    const TIniTransferAction action = ask ? ask() : TIniTransferAction::Move;
    // The user's own file: deleting it means the trash, where it can still be had back.
    if (action == TIniTransferAction::Delete)
        return QFile::moveToTrash(legacyPath);
    // Move and Copy hand their result straight back, so false here means the transfer failed.
    return TSiteFile::Transfer(action, legacyPath, userPath);
}

} // namespace orv
