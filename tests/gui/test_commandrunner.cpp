// The command runner: the parent of the boxes a command raises, and a
// TError turned into one information box.
#include <QtTest>
#include <QWidget>

#include <vector>

#include "commandrunner.h"
#include "dialogs.h"
#include "gui_test_seam.h"
#include "terror.h"

// Each test installs an AnsweringSeam, which answers the core's boxes and records every call in
// calls and the widget it was shown over in parents, and then drives run_command with a plain
// widget as the command's window.
class TestCommandRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void command_without_error();
    void error_becomes_information_box();
    void nested_windows_keep_their_own_parent();
};

void TestCommandRunner::command_without_error()
{
    AnsweringSeam seam;
    QWidget window;
    bool ran = false;
    // run_command gives true when the body finishes without throwing, and the core's question
    // inside it is shown over the window passed in.
    QVERIFY(run_command(&window, [&] {
        ran = true;
        ::ask_yes_no("Q", "asked by the core");
    }));
    QVERIFY(ran);
    QCOMPARE(seam.calls.size(), size_t(1));
    QCOMPARE(seam.parents.size(), size_t(1));
    QCOMPARE(seam.parents[0], &window);
}

void TestCommandRunner::error_becomes_information_box()
{
    AnsweringSeam seam;
    QWidget window;
    // A TError thrown by the body makes run_command give false and turns into exactly one message
    // box: the context becomes the caption and the text stays as thrown.
    QVERIFY(!run_command(&window, [] { throw_error("my context", "went wrong"); }));
    const auto boxes = seam.of_kind("message");
    QCOMPARE(boxes.size(), size_t(1));
    QCOMPARE(boxes[0].caption, std::string("my context"));
    QCOMPARE(boxes[0].text, std::string("went wrong"));
    QCOMPARE(boxes[0].number, 0);
    QCOMPARE(seam.parents[0], &window);
}

void TestCommandRunner::nested_windows_keep_their_own_parent()
{
    AnsweringSeam seam;
    QWidget outer;
    QWidget inner;
    // The inner run sets its own window for its box; once it returns, the outer box is shown over
    // the outer window again, so the inner parent does not remain in effect.
    run_command(&outer, [&] {
        run_command(&inner, [] { ::message_box("in", "inner", 0); });
        ::message_box("out", "outer", 0);
    });
    QCOMPARE(seam.parents.size(), size_t(2));
    QCOMPARE(seam.parents[0], &inner);
    QCOMPARE(seam.parents[1], &outer);
}

QTEST_MAIN(TestCommandRunner)
#include "test_commandrunner.moc"
