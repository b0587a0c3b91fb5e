/*
 * Asks a question with a modal QMessageBox whose caption and icon follow the question's kind, with
 * one button for each flag set, and turns the clicked button back into a modal result. The
 * ButtonKinds table pairs each flag with a Qt button and a result; All has no standard button and
 * gets a text button with the yes role. While the box runs, a scoped object lifts the stay-on-top
 * flag from visible windows.
 */
#include "widgets/messageboxprompter.h"

#include <QApplication>
#include <QHash>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace orv {

namespace {

// One row of the table: the requested flag, the QMessageBox button that shows it, and the result
// that clicking it gives.
struct TButtonKind
{
    TMsgDlgBtn Button;
    QMessageBox::StandardButton Standard; // NoButton: QMessageBox has none, we add our own
    TModalResult Result;
};

// Walked in this order on each call; Help answers TModalResult::None rather than a result of its
// own.
const TButtonKind ButtonKinds[] = {
    {TMsgDlgBtn::Yes, QMessageBox::Yes, TModalResult::Yes},
    {TMsgDlgBtn::No, QMessageBox::No, TModalResult::No},
    {TMsgDlgBtn::OK, QMessageBox::Ok, TModalResult::Ok},
    {TMsgDlgBtn::Cancel, QMessageBox::Cancel, TModalResult::Cancel},
    {TMsgDlgBtn::Abort, QMessageBox::Abort, TModalResult::Abort},
    {TMsgDlgBtn::Retry, QMessageBox::Retry, TModalResult::Retry},
    {TMsgDlgBtn::Ignore, QMessageBox::Ignore, TModalResult::Ignore},
    {TMsgDlgBtn::All, QMessageBox::NoButton, TModalResult::All},
    {TMsgDlgBtn::NoToAll, QMessageBox::NoToAll, TModalResult::NoToAll},
    {TMsgDlgBtn::YesToAll, QMessageBox::YesToAll, TModalResult::YesToAll},
    {TMsgDlgBtn::Help, QMessageBox::Help, TModalResult::None},
};

// Custom, and any value that is not listed, falls through to the application's display name as the
// caption.
QString CaptionFor(TMsgDlgType dialogType)
{
    switch (dialogType) {
    case TMsgDlgType::Warning:
        return QStringLiteral("Warning");
    case TMsgDlgType::Error:
        return QStringLiteral("Error");
    case TMsgDlgType::Information:
        return QStringLiteral("Information");
    case TMsgDlgType::Confirmation:
        return QStringLiteral("Confirm");
    case TMsgDlgType::Custom:
        break;
    }
    return QApplication::applicationDisplayName();
}

QMessageBox::Icon IconFor(TMsgDlgType dialogType)
{
    switch (dialogType) {
    case TMsgDlgType::Warning:
        return QMessageBox::Warning;
    case TMsgDlgType::Error:
        return QMessageBox::Critical;
    case TMsgDlgType::Information:
        return QMessageBox::Information;
    case TMsgDlgType::Confirmation:
        return QMessageBox::Question;
    case TMsgDlgType::Custom:
        break;
    }
    return QMessageBox::NoIcon;
}

// Takes the stay-on-top flag off the application's visible windows for its lifetime. Changing a
// window's flags hides it, so each one is shown again both times.
class TStayOnTopLift
{
public:
    TStayOnTopLift()
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // Only windows that are visible and flagged at this moment are recorded, so the
            // destructor restores exactly those; QPointer lets it skip any that were destroyed
            // meanwhile.
            if (window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
                FLifted.append(window);
                SetStayOnTop(window, false);
            }
        }
    }

    ~TStayOnTopLift()
    {
        for (const QPointer<QWidget>& window : FLifted) {
            if (window)
                SetStayOnTop(window, true);
        }
    }

    TStayOnTopLift(const TStayOnTopLift&) = delete;
    TStayOnTopLift& operator=(const TStayOnTopLift&) = delete;

private:
    static void SetStayOnTop(QWidget* window, bool on)
    {
        window->setWindowFlag(Qt::WindowStaysOnTopHint, on);
        window->show();
    }

    QList<QPointer<QWidget>> FLifted;
};

} // namespace

TMessageBoxPrompter::TMessageBoxPrompter(QWidget* parent)
    : FParent(parent)
{
}

TModalResult TMessageBoxPrompter::MessageBox(const QString& message, TMsgDlgType dialogType,
                                             TMsgDlgButtons buttons, int /*helpContext*/)
{
    QMessageBox box(IconFor(dialogType), CaptionFor(dialogType), message, QMessageBox::NoButton,
                    FParent);
    // Keyed by the box's own button objects, so the clicked one maps straight back to its result.
    QHash<const QAbstractButton*, TModalResult> results;
    for (const TButtonKind& kind : ButtonKinds) {
        if (!buttons.testFlag(kind.Button))
            continue;
        QAbstractButton* button = kind.Standard == QMessageBox::NoButton
                                      ? box.addButton(QStringLiteral("&All"), QMessageBox::YesRole)
                                      : box.addButton(kind.Standard);
        results.insert(button, kind.Result);
    }
    // Built after the buttons and kept until the function returns, so the flags come back only
    // once exec has ended.
    const TStayOnTopLift lift;
    box.exec();
    // A null or unknown clicked button falls back to Cancel through the default of value().
    return results.value(box.clickedButton(), TModalResult::Cancel);
}

} // namespace orv
