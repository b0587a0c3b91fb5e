#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>

namespace orv {

/// Answers the next modal dialog once it is up, as a user would: text (when not null) typed into
/// its line edit over what is there, then key pressed on its focused control.
inline void AnswerNextDialog(const QString& text, Qt::Key key)
{
    QTimer::singleShot(0, [text, key] {
        QWidget* dialog = nullptr;
        QTest::qWaitFor([&] { return (dialog = QApplication::activeModalWidget()) != nullptr; }, 5000);
        if (!dialog)
            return;
        if (auto* edit = dialog->findChild<QLineEdit*>(); edit && !text.isNull()) {
            QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(edit, text);
        }
        QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, key);
    });
}

/// Runs step once a visible modal dialog of type T is up, from inside that dialog's own loop.
template <typename T>
void WhenDialogShown(QObject* owner, std::function<void(T&)> step)
{
    auto* poll = new QTimer(owner);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, owner, [poll, step] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        step(*dialog);
    });
    poll->start();
}

} // namespace orv
