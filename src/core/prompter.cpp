/*
 * Gives TPrompter a default file-collision question built on the abstract MessageBox, and the free
 * function through which every prompt reaches a message box.
 */
#include "core/prompter.h"

namespace orv {

TMessagePrompter::~TMessagePrompter() = default;

TCollisionAnswer TPrompter::AskFileCollision(const QString& name, const QString& folder)
{
    const QString question =
        QStringLiteral("A file named \"%1\" already exists in \"%2\".\n\n"
                       "Yes replaces it, No skips this picture, Ignore keeps both (the new one gets a name of "
                       "its own). \"Yes to All\", \"No to All\" and All do the same for every further "
                       "name already taken.")
            .arg(name, folder);
    // Seven buttons map onto three choices, each with a once or "to all" flag; Ignore and All
    // stand for keeping both files.
    switch (MessageBox(question, TMsgDlgType::Confirmation,
                       TMsgDlgBtn::Yes | TMsgDlgBtn::YesToAll | TMsgDlgBtn::No | TMsgDlgBtn::NoToAll
                           | TMsgDlgBtn::Ignore | TMsgDlgBtn::All | TMsgDlgBtn::Cancel,
                       0)) {
    case TModalResult::Yes: return {TCollisionChoice::Replace, false};
    case TModalResult::YesToAll: return {TCollisionChoice::Replace, true};
    case TModalResult::No: return {TCollisionChoice::Skip, false};
    case TModalResult::NoToAll: return {TCollisionChoice::Skip, true};
    case TModalResult::Ignore: return {TCollisionChoice::KeepBoth, false};
    case TModalResult::All: return {TCollisionChoice::KeepBoth, true};
    // Cancel, and any other result such as None from a dialog closed without a button, stops the
    // operation.
    default: return {TCollisionChoice::Cancel, false};
    }
}

TModalResult ShowMessageBox(TMessagePrompter& prompter, const QString& message, TMsgDlgType dialogType,
                            TMsgDlgButtons buttons, int helpContext)
{
    return prompter.MessageBox(message, dialogType, buttons, helpContext);
}

} // namespace orv
