#pragma once

#include "dialogs/saveasform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

namespace orv {

/// Answers the next Save As dialog as its user does: once it is shown modally, answer fills it
/// in (types a name, sets the check boxes) and presses one of its buttons.
inline void AnswerSaveAs(std::function<void(TSaveAsForm&)> answer)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer)] {
        auto* form = qobject_cast<TSaveAsForm*>(QApplication::activeModalWidget());
        if (!form || !form->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        answer(*form);
    });
    poll->start();
}

/// Types a name into the dialog's name box and presses Save.
inline void SaveAsNamed(TSaveAsForm& form, const QString& name, bool openSaved)
{
    form.CBOpenSavedImage->setChecked(openSaved);
    form.CmbFileName->setEditText(name);
    form.BtnSave->click();
}

} // namespace orv
