#pragma once

#include "core/prompter.h"

#include <QPointer>

class QWidget;

namespace orv {

/// The real prompts: a QMessageBox with the caption and icon of the question's kind. While it is
/// shown, the application's stay-on-top windows give up that flag so none can hide it.
class TMessageBoxPrompter : public TMessagePrompter
{
public:
    /// parent, if any, is the window the message boxes are centred on.
    explicit TMessageBoxPrompter(QWidget* parent = nullptr);

    /// The Help button closes the box like any other and answers TModalResult::None; closing the
    /// box without a button answers TModalResult::Cancel.
    TModalResult MessageBox(const QString& message, TMsgDlgType dialogType, TMsgDlgButtons buttons,
                            int helpContext) override;

private:
    QPointer<QWidget> FParent;
};

} // namespace orv
