// Helpers of the window tests: answering real modal boxes with a timer and
// finding widgets by object name or text.
#ifndef VELDRIX_GUI_TEST_UTIL_H
#define VELDRIX_GUI_TEST_UTIL_H

#include <functional>
#include <string>

#include <QAbstractButton>
#include <QDialog>
#include <QFile>
#include <QtTest>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "dialogs.h"
#include "gstring.h"

// Runs action on the next modal widget once it is up (polled on the event
// loop, so a box opened by the code under test gets its answer from here).
// With an owner, the wait ends when the owner goes: a box that never came
// leaves no answer waiting for the boxes of later tests.
inline void when_modal(std::function<void(QWidget*)> action, QWidget* previous = nullptr,
                       QObject* owner = nullptr)
{
    QTimer* timer = new QTimer(owner);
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

// Whether the label's text fits its contents area as the label lays it out
// (its font, alignment and word wrapping): no part of it is cut.
inline bool label_text_fits(const QLabel* label)
{
    const QRect area = label->contentsRect();
    int flags = int(label->alignment());
    if (label->wordWrap())
        flags |= Qt::TextWordWrap;
    const QRect needed = label->fontMetrics().boundingRect(area, flags, label->text());
    return area.contains(needed);
}

// Shows a real box by show, saves a picture of it as png in the test output
// folder and closes it by the button that close picks: whether its text
// fits, every word of it, inside the box.
inline bool box_fits(const std::function<void()>& show, const char* png,
                     const std::function<QAbstractButton*(QMessageBox*)>& close)
{
    bool fits = false;
    when_modal([&](QWidget* w) {
        QMessageBox* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QLabel* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        fits = label_text_fits(label) && box->rect().contains(label->geometry());
        QVERIFY(box->grab().toImage().save(QStringLiteral(VELDRIX_TEST_OUTPUT_DIR "/")
                                           + QLatin1String(png)));
        QAbstractButton* button = close(box);
        QVERIFY(button);
        button->click();
    });
    show();
    return fits;
}

// The information box of the command runner with caption and text over
// parent: see box_fits.
inline bool information_box_fits(QWidget* parent, const std::string& caption,
                                 const std::string& text, const char* png)
{
    return box_fits(
        [&] { show_message_box(parent, gstring(caption.c_str()), gstring(text.c_str()), 0); }, png,
        [](QMessageBox* box) { return box->button(QMessageBox::Ok); });
}

// A question whose default answer is No, answered by that default: see
// box_fits. False too when No is not the default.
inline bool question_box_fits(QWidget* parent, const std::string& caption,
                              const std::string& text, const char* png)
{
    bool default_no = false;
    const bool fits = box_fits(
        [&] {
            show_yes_no_box(parent, gstring(caption.c_str()), gstring(text.c_str()),
                            DefaultAnswer::No);
        },
        png,
        [&](QMessageBox* box) {
            QPushButton* answer = box->defaultButton();
            default_no = answer && answer->text() == QStringLiteral("&No");
            return answer;
        });
    return fits && default_no;
}

// The direct child widgets of parent whose geometries overlap, as
// "name/name" pairs.
inline QStringList overlapping_children(const QWidget* parent)
{
    QStringList out;
    const QList<QWidget*> children =
        parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (int i = 0; i < children.size(); ++i)
        for (int j = i + 1; j < children.size(); ++j)
            if (children[i]->geometry().intersects(children[j]->geometry()))
                out << children[i]->objectName() + "/" + children[j]->objectName();
    return out;
}

// A file's bytes, or "<missing>" when it cannot be read.
inline std::string read_all(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::string("<missing>");
    const QByteArray b = f.readAll();
    return std::string(b.constData(), size_t(b.size()));
}

// Replaces a file's bytes with text.
inline void write_all(const QString& path, const std::string& text)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(text.data(), qint64(text.size())), qint64(text.size()));
}

#endif
