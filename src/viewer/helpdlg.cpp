/*
 * Builds and runs a modal hint dialog of fixed width: a word-wrapped message, an optional
 * read-only detail memo, one of four standard icons, and up to three buttons. The Prepare and Show
 * methods set the title, texts, icon and which buttons appear; Run then executes the dialog and
 * returns the button's result. Every close goes through done, which hides the Cancel and optional
 * buttons and restores their captions, so each prompt must be prepared again before the next Run.
 * The layout is computed in showEvent from the measured text heights, so the dialog's height
 * follows its contents.
 */
#include "viewer/helpdlg.h"

#include "core/filetypes.h"
#include "core/picturenames.h"
#include "widgets/controlroutines.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace orv {

namespace {

// Pixel positions in the dialog; TextLeft leaves room for the 32-pixel icon placed at IconLeft.
constexpr int DialogWidth = 440;
constexpr int BevelLeft = 8;
constexpr int BevelTop = 8;
constexpr int IconLeft = 20;
constexpr int TextLeft = 72;
constexpr int TextTop = 20;
constexpr int TextWidth = 338;
constexpr int MinTextHeight = 32;
constexpr int DetailHeight = 120;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 25;

// All four icons sit at the same place, and SetIconKind shows just one of them.
QLabel* MakeIcon(QWidget* parent, QStyle::StandardPixmap pixmap, const char* name)
{
    auto* icon = new QLabel(parent);
    icon->setObjectName(QLatin1String(name));
    icon->setPixmap(parent->style()->standardIcon(pixmap).pixmap(32, 32));
    icon->setGeometry(IconLeft, TextTop, 32, 32);
    return icon;
}

// Buttons get only their height here; their width and position are set in ArrangeControls each
// time the dialog is shown.
QPushButton* MakeButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedHeight(ButtonHeight);
    return button;
}

} // namespace

THelpDlg::THelpDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
{
    setModal(true);
    setWindowTitle(QStringLiteral("Helpful Hint"));
    setFixedWidth(DialogWidth);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::StyledPanel);
    Bevel1->setFrameShadow(QFrame::Sunken);
    LblHelpText = new QLabel(this);
    LblHelpText->setObjectName(QStringLiteral("LblHelpText"));
    LblHelpText->setWordWrap(true);
    LblHelpText->setFixedWidth(TextWidth);
    LblHelpText->move(TextLeft, TextTop);
    ImgInfo = MakeIcon(this, QStyle::SP_MessageBoxInformation, "ImgInfo");
    ImgAlert = MakeIcon(this, QStyle::SP_MessageBoxWarning, "ImgAlert");
    ImgQuestion = MakeIcon(this, QStyle::SP_MessageBoxQuestion, "ImgQuestion");
    ImgError = MakeIcon(this, QStyle::SP_MessageBoxCritical, "ImgError");
    MmoHelpDetail = new QPlainTextEdit(this);
    MmoHelpDetail->setObjectName(QStringLiteral("MmoHelpDetail"));
    MmoHelpDetail->setReadOnly(true);
    MmoHelpDetail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MmoHelpDetail->setStyleSheet(QStringLiteral("QPlainTextEdit { background: silver; }"));
    MmoHelpDetail->setFixedSize(TextWidth, DetailHeight);
    BtnOkay = MakeButton(this, "BtnOkay");
    BtnOkay->setDefault(true);
    BtnCancel = MakeButton(this, "BtnCancel");
    BtnOptional = MakeButton(this, "BtnOptional");
    // Whatever their captions, the three buttons give Ok, Cancel and Abort, so "Discard Changes"
    // returns Abort.
    connect(BtnOkay, &QPushButton::clicked, this, [this] { done(int(TModalResult::Ok)); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(int(TModalResult::Cancel)); });
    connect(BtnOptional, &QPushButton::clicked, this, [this] { done(int(TModalResult::Abort)); });
    done(int(TModalResult::None)); // the closed state: captions reset, extra buttons hidden
    // Information is the icon until a prompt chooses another.
    SetIconKind(TIconKind::Information);
}

void THelpDlg::SetIconKind(TIconKind kind)
{
    ImgInfo->setVisible(kind == TIconKind::Information);
    ImgAlert->setVisible(kind == TIconKind::Alert);
    ImgQuestion->setVisible(kind == TIconKind::Question);
    ImgError->setVisible(kind == TIconKind::Error);
}

void THelpDlg::SetDetail(const QString& text)
{
    SetDetailLines({text});
}

void THelpDlg::SetDetailLines(const QStringList& lines)
{
    // An empty list gives empty text, which hides the memo at layout time; an empty string inside
    // the list gives a blank line.
    MmoHelpDetail->setPlainText(lines.join(QLatin1Char('\n')));
}

void THelpDlg::SetMessage(const QString& text)
{
    LblHelpText->setText(text);
}

TModalResult THelpDlg::ShowError(const QString& title, const QString& text, const QString& detail)
{
    setWindowTitle(title);
    // Without a main text the detail becomes the message, and the memo stays hidden.
    if (!text.isEmpty()) {
        SetMessage(text);
        SetDetailLines(detail.isEmpty() ? QStringList() : QStringList{detail});
    } else {
        SetMessage(detail);
        SetDetailLines({});
    }
    SetIconKind(TIconKind::Error);
    return Run();
}

void THelpDlg::PrepareSaveChangesPrompt()
{
    setWindowTitle(QStringLiteral("Save changes before continuing?"));
    SetMessage(QStringLiteral("The current image has been modified. Do you want to save these changes before continuing?"));
    SetDetailLines({QStringLiteral("Whenever an image is resized or modified and then saved, its quality can diminish."),
                    QStringLiteral("We recommend saving a modified image to a new file name so that the original file "
                                   "can be reused without loss of quality."),
                    QString(), QStringLiteral("Selecting \"Save\" will cause the current file to be replaced."),
                    QStringLiteral("Selecting \"Save As...\" will allow you to choose a new file name.")});
    // Save returns Ok, Save As... returns Cancel and Discard Changes returns Abort.
    BtnOkay->setText(QStringLiteral("Save"));
    BtnCancel->setText(QStringLiteral("Save As..."));
    BtnOptional->setText(QStringLiteral("Discard Changes"));
    BtnCancel->setVisible(true);
    BtnOptional->setVisible(true);
    SetIconKind(TIconKind::Question);
}

void THelpDlg::PrepareYesNoQuestion(const QString& caption, const QString& message)
{
    setWindowTitle(caption);
    SetMessage(message);
    SetDetailLines({});
    // Yes returns Ok and No returns Cancel; the optional button stays hidden.
    BtnOkay->setText(QStringLiteral("Yes"));
    BtnCancel->setText(QStringLiteral("No"));
    BtnCancel->setVisible(true);
    SetIconKind(TIconKind::Question);
}

void THelpDlg::PrepareSaveNewImagePrompt()
{
    PrepareYesNoQuestion(QStringLiteral("Save new image before continuing?"),
                         QStringLiteral("The current image has not yet been saved. Would you like to save this image "
                                        "before continuing?"));
}

void THelpDlg::PrepareSaveWebImagePrompt()
{
    PrepareYesNoQuestion(QStringLiteral("Save web image before continuing?"),
                         QStringLiteral("The current image has been downloaded from the web and modified. Would you "
                                        "like to save this image before continuing?"));
}

void THelpDlg::ShowUnsupportedFormat(const QString& fileName)
{
    setWindowTitle(QStringLiteral("Unsupported File Format"));
    SetMessage(fileName + QStringLiteral(" is not in a supported image format."));
    QStringList lines{QStringLiteral("The following image formats are supported:")};
    // Each extension gets a line of the form " - ext (type name)", with " (Read-only)" added when
    // the format cannot be saved.
    for (const QString& ext : ImageFileExts()) {
        QString line = QStringLiteral(" - ") + ext + QStringLiteral(" (") + GetFileTypeName(ext) + QLatin1Char(')');
        if (!CanSaveFormat(ext))
            line += QStringLiteral(" (Read-only)");
        lines << line;
    }
    SetDetailLines(lines);
    // These prompts only prepare the dialog; the caller still calls Run.
    SetIconKind(TIconKind::Alert);
}

void THelpDlg::PrepareDefaultHandlerFailure(const QString& extension)
{
    setWindowTitle(QStringLiteral("Unable to Set as Default Handler"));
    SetMessage(QStringLiteral("Orvella could not be set as the default handler for ") + extension
               + QStringLiteral(" images."));
    SetDetail(QStringLiteral("Orvella may not have been installed properly, or you may not have the access permissions "
                             "required to perform this operation."));
    SetIconKind(TIconKind::Alert);
}

TModalResult THelpDlg::Run()
{
    // The exec result is read as a TModalResult, which holds because every close passes one of its
    // values to done.
    return TModalResult(exec());
}

void THelpDlg::showEvent(QShowEvent* event)
{
    // Laying out before the show makes the sizes follow the texts set since the last time.
    ArrangeControls();
    QDialog::showEvent(event);
}

void THelpDlg::ArrangeControls()
{
    // The label's height is its word-wrapped height at TextWidth, at least 32 so the icon fits
    // beside it.
    LblHelpText->setFixedHeight(qMax(MinTextHeight, LblHelpText->heightForWidth(TextWidth)));
    const int messageHeight = LblHelpText->height();
    const bool hasDetail = !MmoHelpDetail->toPlainText().isEmpty();
    MmoHelpDetail->setVisible(hasDetail);
    // The bevel frames the text with margins: a 32-pixel message gives a bevel of 56 without
    // detail, and with the memo 16 below the label, 32 + 120 + 40 = 192.
    int bevelHeight = messageHeight + 24;
    if (hasDetail) {
        MmoHelpDetail->move(TextLeft, LblHelpText->geometry().bottom() + 1 + 16);
        bevelHeight = messageHeight + MmoHelpDetail->height() + 40;
    }
    Bevel1->setGeometry(BevelLeft, BevelTop, DialogWidth - 2 * BevelLeft, bevelHeight);

    // Only buttons not hidden take part in the layout below the bevel.
    const int buttonsTop = Bevel1->geometry().bottom() + 1 + 8;
    QList<QAbstractButton*> shown;
    for (QPushButton* button : {BtnOkay, BtnCancel, BtnOptional})
        if (!button->isHidden())
            shown << button;
    // One width for all, wider than the usual where a caption needs it ("Discard Changes").
    const int width = UniformButtonWidth(shown, ButtonWidth);
    const int middle = DialogWidth / 2;
    if (shown.size() == 3) {
        // Three buttons form a row shifted 10 left of centre: at width 75, qRound(107.5) - 10 =
        // 98, then 178 and 258.
        int left = qRound((DialogWidth - 3.0 * width) / 2) - 10;
        for (QAbstractButton* button : shown) {
            button->move(left, buttonsTop);
            left += width + 5;
        }
    } else if (shown.size() == 2) {
        // Two buttons sit 10 apart around the middle: at width 75 they go to 140 and 225.
        shown[0]->move(middle - 5 - width, buttonsTop);
        shown[1]->move(middle + 5, buttonsTop);
    } else if (shown.size() == 1) {
        // A single button is centred: at width 75 it goes to 182.
        shown[0]->move((DialogWidth - width) / 2, buttonsTop);
    }
    // The dialog's height ends 8 pixels below the buttons.
    setFixedHeight(buttonsTop + ButtonHeight + 8);
}

void THelpDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // With three choices, Esc must not pick one of them: it gives no answer, and the caller
        // stays where it was.
        done(int(BtnOptional->isHidden() ? TModalResult::Cancel : TModalResult::None));
        return;
    }
    QDialog::keyPressEvent(event);
}

void THelpDlg::closeEvent(QCloseEvent* event)
{
    // The close event is ignored and the dialog ends through done instead, with the same result
    // Esc gives.
    event->ignore();
    done(int(BtnOptional->isHidden() ? TModalResult::Cancel : TModalResult::None));
}

void THelpDlg::done(int result)
{
    // Every close restores OK as the single default button with its standard captions, so a prompt
    // prepared earlier does not carry into the next one.
    BtnCancel->setDefault(false);
    BtnOkay->setDefault(true);
    BtnCancel->hide();
    BtnOptional->hide();
    BtnOkay->setText(QStringLiteral("OK"));
    BtnCancel->setText(QStringLiteral("Cancel"));
    BtnOptional->setText(QStringLiteral("Abort"));
    QDialog::done(result);
}

} // namespace orv
