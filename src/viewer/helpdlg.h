#pragma once

#include "core/prompter.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orv {

/// The common message form: a titled message with an icon, an optional scrollable detail text
/// and one to three buttons. Used for the save prompts, file errors and notices.
class THelpDlg : public QDialog {
    Q_OBJECT

public:
    enum class TIconKind { Information = 0, Alert = 1, Question = 2, Error = 3 };

    explicit THelpDlg(QWidget* parent = nullptr);

    void SetIconKind(TIconKind kind);
    /// Clears the detail text and adds text as its only line.
    void SetDetail(const QString& text);
    void SetMessage(const QString& text);
    /// Caption := title; message := text and detail := detail, or message := detail alone when
    /// there is no text; error icon; shown modally.
    TModalResult ShowError(const QString& title, const QString& text, const QString& detail);
    TModalResult ShowErrorText(const QString& text) { return ShowError(QStringLiteral("Error"), {}, text); }

    void PrepareSaveChangesPrompt();
    void PrepareSaveNewImagePrompt();
    void PrepareSaveWebImagePrompt();
    void ShowUnsupportedFormat(const QString& fileName);
    void PrepareDefaultHandlerFailure(const QString& extension);
    /// Shows the prepared dialog modally.
    TModalResult Run();

    QFrame* Bevel1;
    QLabel* LblHelpText;
    QLabel* ImgInfo;
    QLabel* ImgAlert;
    QLabel* ImgQuestion;
    QLabel* ImgError;
    QPlainTextEdit* MmoHelpDetail;
    QPushButton* BtnOkay;
    QPushButton* BtnCancel;
    QPushButton* BtnOptional;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void ArrangeControls();
    void SetDetailLines(const QStringList& lines);
    void PrepareYesNoQuestion(const QString& caption, const QString& message);
};

} // namespace orv
