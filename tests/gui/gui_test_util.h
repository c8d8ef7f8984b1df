// Helpers of the window tests: answering real modal boxes with a timer and
// finding widgets by object name or text.
#ifndef VELDRIX_GUI_TEST_UTIL_H
#define VELDRIX_GUI_TEST_UTIL_H

#include <functional>

#include <QAbstractButton>
#include <QDialog>
#include <QApplication>
#include <QTimer>
#include <QWidget>

// Runs action on the next modal widget once it is up (polled on the event
// loop, so a box opened by the code under test gets its answer from here).
inline void when_modal(std::function<void(QWidget*)> action, QWidget* previous = nullptr)
{
    QTimer* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action, previous]() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == previous || !w->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(w);
        // An answer that did not close the box must not hang the test: the
        // box is rejected and the test sees a wrong result instead.
        if (QApplication::activeModalWidget() == w && w->isVisible()) {
            qWarning("when_modal: the answer left the box open; rejecting it");
            if (QDialog* d = qobject_cast<QDialog*>(w))
                d->reject();
            else
                w->close();
        }
    });
    timer->start();
}

// The button of a box or dialog whose text is exactly text.
inline QAbstractButton* button_with_text(QWidget* parent, const QString& text)
{
    const auto buttons = parent->findChildren<QAbstractButton*>();
    for (QAbstractButton* b : buttons)
        if (b->text() == text)
            return b;
    return nullptr;
}

#endif
