// The dialog helpers, the selection dialog and the units dialog.
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QClipboard>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

#include "dialogs.h"
#include "gui_test_util.h"
#include "scripted_seam.h"
#include "selectdialog.h"
#include "unitdialog.h"

namespace {

// Builds a TCStringArray from C string literals so each test can state the offered names inline.
// Order is kept, so row k of the list is the k-th literal.
TCStringArray names_of(std::initializer_list<const char*> list)
{
    TCStringArray names;
    for (const char* n : list)
        names.Add(gstring(n));
    return names;
}

// Copies a TCIntArray into a QList so that QCOMPARE can compare it with a data-table column and
// print both sides on a mismatch.
QList<int> list_of(const TCIntArray& a)
{
    QList<int> out;
    for (int i = 0; i < a.Count(); ++i)
        out << a[i];
    return out;
}

// Returns the row's rectangle in viewport coordinates. Clicks aim at its centre, so the row must
// be laid out and visible in the list.
QRect item_rect(QListWidget* list, int row)
{
    return list->visualItemRect(list->item(row));
}

// Clicks the centre of a row through the viewport, as a user would, so the dialog gets real mouse
// events rather than a programmatic selection change.
void click_item(QListWidget* list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item_rect(list, row).center());
}

// Finds a push button by object name and clicks it. QVERIFY2 returns only from this helper, so a
// missing button records a failure while the calling lambda goes on.
void click_button(QWidget* w, const char* name)
{
    QPushButton* b = w->findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

// Each interactive case registers a lambda with when_modal before starting the blocking call. The
// lambda gets the dialog's widget, reads its state into captured locals, and answers it. Those
// locals are compared once the call returns, because the dialog is closed by then.
class TestDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void selectDialogForm();
    void selectOneAnswers_data();
    void selectOneAnswers();
    void selectOneWithoutDialog();
    void selectManyAnswers_data();
    void selectManyAnswers();
    void oneDialogServesBothModes();
    void yesNoBox_data();
    void yesNoBox();
    void messageBoxKinds_data();
    void messageBoxKinds();
    void detailsBox();
    void helpersGoThroughTheSeam();
    void fileDialogs();
    void unitDialogForm();
    void unitDialogData();
};

// The size, minimum and maximum are all 370x240, so the dialog cannot be resized. None of its four
// buttons is default or auto-default.
void TestDialogs::selectDialogForm()
{
    SelectDialog dlg(nullptr);
    QCOMPARE(dlg.size(), QSize(370, 240));
    QCOMPARE(dlg.minimumSize(), QSize(370, 240));
    QCOMPARE(dlg.maximumSize(), QSize(370, 240));
    QVERIFY(dlg.isModal());
    // Each row pairs a button's object name with its text and geometry. The object names, not the
    // texts, are what the other cases use to find buttons.
    struct Row { const char* name; const char* text; QRect geometry; };
    const Row rows[] = {
        {"PushButton_1", "&Ok", QRect(260, 50, 90, 30)},
        {"PushButton_4", "&Cancel", QRect(260, 90, 90, 30)},
        {"PushButton_2", "&Select All", QRect(260, 130, 90, 30)},
        {"PushButton_3", "C&lear all", QRect(260, 170, 90, 30)},
    };
    for (const Row& r : rows) {
        QPushButton* b = dlg.findChild<QPushButton*>(QString::fromLatin1(r.name));
        QVERIFY2(b, r.name);
        QCOMPARE(b->text(), QString::fromLatin1(r.text));
        QCOMPARE(b->geometry(), r.geometry);
        QVERIFY(!b->isDefault());
        QVERIFY(!b->autoDefault());
    }
    QListWidget* list = dlg.findChild<QListWidget*>(QStringLiteral("ListBox_1"));
    QVERIFY(list);
    QCOMPARE(list->geometry(), QRect(20, 40, 220, 170));
    QLabel* label = dlg.findChild<QLabel*>(QStringLiteral("Label_1"));
    QVERIFY(label);
    QCOMPARE(label->text(), QStringLiteral("Select item(s):"));
    QCOMPARE(label->geometry(), QRect(70, 10, 102, 18));
}

// How the user answers a single choice among three names.
enum SingleAnswer { OkUntouched, CancelAfterHighlight, DoubleClickSecond, ReturnOnThird,
                    EscapeAfterHighlight, OkAfterClickThird };

// Each row pairs a scripted answer with the index expected back. -1 stands for a rejected dialog,
// and the preselection passed in is 0, so an untouched Ok returns 0.
void TestDialogs::selectOneAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("expected");
    QTest::newRow("ok keeps the preselected first") << int(OkUntouched) << 0;
    QTest::newRow("cancel ignores the highlight") << int(CancelAfterHighlight) << -1;
    QTest::newRow("double-click accepts") << int(DoubleClickSecond) << 1;
    QTest::newRow("return accepts") << int(ReturnOnThird) << 2;
    QTest::newRow("escape rejects") << int(EscapeAfterHighlight) << -1;
    QTest::newRow("ok after a click") << int(OkAfterClickThird) << 2;
}

// Runs the single-choice dialog on three names with row 0 preselected. It checks the returned
// index, GetSelected, the caption, and that Select All and Clear all are hidden in this mode.
void TestDialogs::selectOneAnswers()
{
    QFETCH(int, answer);
    QFETCH(int, expected);
    SelectDialog dlg(nullptr);
    QString caption;
    bool buttons_hidden = false;
    // The lambda reads the caption and button visibility before it answers, since the dialog
    // closes as soon as it is accepted or rejected.
    when_modal([&](QWidget* w) {
        caption = w->windowTitle();
        // PushButton_2 and PushButton_3 are Select All and Clear all, as selectDialogForm shows.
        // Both must be hidden for a single choice.
        buttons_hidden = !w->findChild<QPushButton*>(QStringLiteral("PushButton_2"))->isVisible() &&
                         !w->findChild<QPushButton*>(QStringLiteral("PushButton_3"))->isVisible();
        QListWidget* list = w->findChild<QListWidget*>(QStringLiteral("ListBox_1"));
        switch (answer) {
        case OkUntouched:
            click_button(w, "PushButton_1");
            break;
        case CancelAfterHighlight:
            // Row 2 is highlighted and the dialog is then cancelled, yet the result must be -1. A
            // highlight is reported only when the dialog is accepted.
            click_item(list, 2);
            click_button(w, "PushButton_4");
            break;
        case DoubleClickSecond:
            // The single click makes row 1 current, and the double-click on the same row then
            // accepts, giving 1.
            click_item(list, 1);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item_rect(list, 1).center());
            break;
        case ReturnOnThird:
            // Sets the current row directly, with no mouse event. Return on the list is then
            // expected to accept the dialog with row 2.
            list->setCurrentRow(2);
            QTest::keyClick(list, Qt::Key_Return);
            break;
        case EscapeAfterHighlight:
            click_item(list, 1);
            QTest::keyClick(list, Qt::Key_Escape);
            break;
        case OkAfterClickThird:
            click_item(list, 2);
            click_button(w, "PushButton_1");
            break;
        }
    });
    // Row indices: "Ca+2" is 0, "Mg+2" is 1 and "Na+" is 2. The last argument preselects row 0,
    // which is what an untouched Ok returns.
    const int got = run_select_one(&dlg, names_of({"Ca+2", "Mg+2", "Na+"}),
                                   "Please, Select Master Species name", 0);
    QCOMPARE(got, expected);
    // GetSelected must agree with the returned value, including -1 after a rejection.
    QCOMPARE(dlg.GetSelected(), expected);
    QCOMPARE(caption, QStringLiteral("Please, Select Master Species name"));
    QVERIFY(buttons_hidden);
}

// With no dialog object, run_select_one is expected to return -1 without showing anything.
void TestDialogs::selectOneWithoutDialog()
{
    QCOMPARE(run_select_one(nullptr, names_of({"a", "b"}), "x", 0), -1);
    // An invalid preselection selects nothing.
    SelectDialog dlg(nullptr);
    // Preselection 5 lies past the two rows, so no item ends up selected and GetSelected stays -1.
    dlg.SetData("x", names_of({"a", "b"}), 5);
    QVERIFY(dlg.findChild<QListWidget*>(QStringLiteral("ListBox_1"))->selectedItems().isEmpty());
    QCOMPARE(dlg.GetSelected(), -1);
}

// How the user answers a multiple choice among five names.
enum ManyAnswer { ClickThirdThenFirst, SelectAllOk, CancelAfterClicks, SelectAllClearOk,
                  ReturnAccepts };

// Expected lists hold ascending row indices. Clicking row 3 and then row 0 yields {0, 3}, while
// Cancel, or Select All followed by Clear all, yields an empty list.
void TestDialogs::selectManyAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("ascending whatever the click order") << int(ClickThirdThenFirst) << QList<int>{0, 3};
    QTest::newRow("select all") << int(SelectAllOk) << QList<int>{0, 1, 2, 3, 4};
    QTest::newRow("cancel") << int(CancelAfterClicks) << QList<int>{};
    QTest::newRow("clear all") << int(SelectAllClearOk) << QList<int>{};
    QTest::newRow("return accepts") << int(ReturnAccepts) << QList<int>{1};
}

// Runs the multiple-choice dialog on five names. It checks the returned indices, that both extra
// buttons are visible in this mode, and that nothing is preselected.
void TestDialogs::selectManyAnswers()
{
    QFETCH(int, answer);
    QFETCH(QList<int>, expected);
    SelectDialog dlg(nullptr);
    bool buttons_shown = false;
    bool nothing_preselected = false;
    when_modal([&](QWidget* w) {
        QListWidget* list = w->findChild<QListWidget*>(QStringLiteral("ListBox_1"));
        buttons_shown = w->findChild<QPushButton*>(QStringLiteral("PushButton_2"))->isVisible() &&
                        w->findChild<QPushButton*>(QStringLiteral("PushButton_3"))->isVisible();
        // Nothing preselected means no selected items, while the current row still sits at 0.
        nothing_preselected = list->selectedItems().isEmpty() && list->currentRow() == 0;
        switch (answer) {
        case ClickThirdThenFirst:
            // Each click toggles its row, so the two clicks leave rows 3 and 0 both selected, and
            // the result comes back sorted.
            click_item(list, 3);
            click_item(list, 0);
            click_button(w, "PushButton_1");
            break;
        case SelectAllOk:
            click_button(w, "PushButton_2");
            click_button(w, "PushButton_1");
            break;
        case CancelAfterClicks:
            // Two rows are selected before Cancel, yet the expected result is empty.
            click_item(list, 1);
            click_item(list, 2);
            click_button(w, "PushButton_4");
            break;
        case SelectAllClearOk:
            // Select All followed by Clear all leaves nothing selected, so Ok returns an empty
            // list.
            click_button(w, "PushButton_2");
            click_button(w, "PushButton_3");
            click_button(w, "PushButton_1");
            break;
        case ReturnAccepts:
            // One click selects row 1, and Return on the list then accepts with {1}.
            click_item(list, 1);
            QTest::keyClick(list, Qt::Key_Return);
            break;
        }
    });
    const TCIntArray got = run_select_many(&dlg, names_of({"f1", "f2", "f3", "f4", "f5"}),
                                           "Select formats to delete");
    QCOMPARE(list_of(got), expected);
    QVERIFY(buttons_shown);
    QVERIFY(nothing_preselected);
}

// SetDataMulti and SetData reconfigure the same dialog object. Each call replaces the rows, the
// caption and the list's selection mode.
void TestDialogs::oneDialogServesBothModes()
{
    SelectDialog dlg(nullptr);
    TCIntArray pre;
    pre.Add(1);
    pre.Add(7); // out of range: ignored
    // The preselection {1, 7} keeps only index 1, since there are three rows, so exactly one item
    // is selected.
    dlg.SetDataMulti("many", names_of({"a", "b", "c"}), pre);
    QVERIFY(dlg.IsMultiple());
    QListWidget* list = dlg.findChild<QListWidget*>(QStringLiteral("ListBox_1"));
    QCOMPARE(list->selectionMode(), QAbstractItemView::MultiSelection);
    QCOMPARE(list->selectedItems().size(), 1);
    QVERIFY(list->item(1)->isSelected());
    // Not accepted yet: nothing is reported.
    QCOMPARE(dlg.GetSelectedList().Count(), 0);
    QCOMPARE(dlg.GetSelected(), -1);

    // Switching to single mode replaces the three rows with two and makes row 1 current, from the
    // last argument. The caption follows the first argument.
    dlg.SetData("one", names_of({"x", "y"}), 1);
    QVERIFY(!dlg.IsMultiple());
    QCOMPARE(list->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->currentRow(), 1);
    QCOMPARE(dlg.windowTitle(), QStringLiteral("one"));
    // Names are 8-bit text.
    dlg.SetData("one", names_of({"\xC4quo"}), 0);
    QCOMPARE(list->item(0)->text(), QString::fromUtf8("\xC3\x84quo"));
}

// How the user answers a yes/no box: a button, a key, or closing the window.
enum YesNoAnswer { PressYes, PressNo, PressEscape, CloseBox, PressReturn };

// Rows are generated for both default buttons. Only Return depends on the default: it gives true
// when Yes is the default and false when No is.
void TestDialogs::yesNoBox_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("default_no");
    QTest::addColumn<bool>("expected");
    for (const bool default_no : {false, true}) {
        const char* tail = default_no ? ", default no" : ", default yes";
        QTest::addRow("yes%s", tail) << int(PressYes) << default_no << true;
        QTest::addRow("no%s", tail) << int(PressNo) << default_no << false;
        QTest::addRow("escape%s", tail) << int(PressEscape) << default_no << false;
        QTest::addRow("close%s", tail) << int(CloseBox) << default_no << false;
        // Return takes the default button.
        QTest::addRow("return%s", tail) << int(PressReturn) << default_no << !default_no;
    }
}

// Shows a yes/no box and checks its answer and its form. The box must have the caption and text
// passed, the Information icon, exactly the buttons &No and &Yes, and the requested default.
void TestDialogs::yesNoBox()
{
    QFETCH(int, answer);
    QFETCH(bool, default_no);
    QFETCH(bool, expected);
    QString caption, text, default_button;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    when_modal([&](QWidget* w) {
        QMessageBox* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        // A QMessageBox orders its buttons by platform style, so the texts are collected here and
        // sorted before they are compared.
        for (QAbstractButton* b : box->buttons())
            buttons << b->text();
        if (box->defaultButton())
            default_button = box->defaultButton()->text();
        switch (answer) {
        case PressYes:
            button_with_text(box, QStringLiteral("&Yes"))->click();
            break;
        case PressNo:
            button_with_text(box, QStringLiteral("&No"))->click();
            break;
        case PressEscape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case CloseBox:
            // Closing the window, like Escape, must count as No.
            box->close();
            break;
        case PressReturn:
            QTest::keyClick(box, Qt::Key_Return);
            break;
        }
    });
    // The last argument picks the default button. default_no rows pass DefaultAnswer::No, so
    // Return then gives false.
    const bool got = show_yes_no_box(nullptr, gstring("Ca+2"),
                                     gstring("Files with this name already exist.\nDo you want to overwrite them?"),
                                     default_no ? DefaultAnswer::No : DefaultAnswer::Yes);
    QCOMPARE(got, expected);
    QCOMPARE(default_button, default_no ? QStringLiteral("&No") : QStringLiteral("&Yes"));
    QCOMPARE(caption, QStringLiteral("Ca+2"));
    QCOMPARE(text, QStringLiteral("Files with this name already exist.\nDo you want to overwrite them?"));
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("&No"), QStringLiteral("&Yes")}));
    QCOMPARE(icon, QMessageBox::Information);
}

// kind is the number passed as the fourth argument of show_message_box. 0, 1 and 2 pick the
// information, warning and critical icons, and another number, such as 7, falls back to
// information.
void TestDialogs::messageBoxKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("icon");
    QTest::newRow("information") << 0 << int(QMessageBox::Information);
    QTest::newRow("warning") << 1 << int(QMessageBox::Warning);
    QTest::newRow("critical") << 2 << int(QMessageBox::Critical);
    QTest::newRow("other kinds inform") << 7 << int(QMessageBox::Information);
}

// For each kind, the box must have one button and the expected icon, be parented to the given
// widget, and carry the caption passed.
void TestDialogs::messageBoxKinds()
{
    QFETCH(int, kind);
    QFETCH(int, icon);
    QWidget parent;
    int got_icon = -1;
    int button_count = 0;
    QWidget* got_parent = nullptr;
    QString caption;
    when_modal([&](QWidget* w) {
        QMessageBox* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        got_icon = int(box->icon());
        button_count = int(box->buttons().size());
        got_parent = box->parentWidget();
        caption = box->windowTitle();
        // The lambda answers with Ok, the only button, as button_count then confirms.
        box->button(QMessageBox::Ok)->click();
    });
    show_message_box(&parent, gstring("EDIT MASTER"), gstring("some text"), kind);
    QCOMPARE(got_icon, icon);
    QCOMPARE(button_count, 1);
    QCOMPARE(got_parent, &parent);
    QCOMPARE(caption, QStringLiteral("EDIT MASTER"));
}

void TestDialogs::detailsBox()
{
    // A list far longer than a box: the details area holds all of it, can
    // be scrolled, and is copied whole.
    QString list;
    // Two hundred lines, one per record, so the text is taller than the details area and needs a
    // scroll bar.
    for (int k = 1; k <= 200; ++k)
        list += QStringLiteral("MASTER Species_%1: charge missing\n").arg(k);
    QWidget parent;
    QString caption, text, detailed, copied;
    QWidget* got_parent = nullptr;
    bool read_only = false, scrolls = false, selectable = false;
    when_modal([&](QWidget* w) {
        QMessageBox* box = qobject_cast<QMessageBox*>(w);
        QVERIFY(box);
        caption = box->windowTitle();
        text = box->text();
        detailed = box->detailedText();
        got_parent = box->parentWidget();
        QAbstractButton* show = nullptr;
        // The button that expands the details area has the action role. The loop keeps the last
        // such button it finds.
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QMessageBox::ActionRole)
                show = b;
        QVERIFY(show);
        // Clicking it reveals the QTextEdit holding the detailed text. Its scroll range can only
        // be measured once it is shown.
        show->click();
        QTextEdit* area = box->findChild<QTextEdit*>();
        QVERIFY(area);
        // The box must be exposed before grab so the saved image shows it laid out. The save must
        // succeed, so the output directory has to exist.
        QVERIFY(QTest::qWaitForWindowExposed(box));
        QVERIFY(box->grab().toImage().save(QStringLiteral(VELDRIX_TEST_OUTPUT_DIR)
                                           + "/details_box.png"));
        read_only = area->isReadOnly();
        selectable = area->textInteractionFlags().testFlag(Qt::TextSelectableByMouse)
                     && area->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard);
        // A positive scroll-bar maximum means the content is taller than the visible area.
        scrolls = area->verticalScrollBar()->maximum() > 0;
        // Select-all and copy put the whole detailed text on the clipboard, which is read back at
        // once and compared after the box closes.
        area->selectAll();
        area->copy();
        copied = QApplication::clipboard()->text();
        box->button(QMessageBox::Ok)->click();
    });
    show_details_box(&parent, gstring("/data/backup.txt"),
                     gstring("File read; 200 record(s) skipped:"), from_qstring(list));
    QCOMPARE(caption, QStringLiteral("/data/backup.txt"));
    QCOMPARE(text, QStringLiteral("File read; 200 record(s) skipped:"));
    QCOMPARE(got_parent, &parent);
    QCOMPARE(detailed, list);
    QVERIFY(read_only);
    QVERIFY(selectable);
    QVERIFY(scrolls);
    // Both sides are trimmed, so a difference only in leading or trailing whitespace, such as the
    // final newline, is not counted.
    QCOMPARE(copied.trimmed(), list.trimmed());
}

// While the ScriptedSeam exists, the helpers open no windows. Each call is appended to seam.calls,
// and each question takes the next queued answer.
void TestDialogs::helpersGoThroughTheSeam()
{
    ScriptedSeam seam;
    // One answer is queued: the first ask_yes_no gets true, and the second, with the queue empty,
    // is expected to get false.
    seam.answers.push_back(true);
    QVERIFY(ask_yes_no(nullptr, gstring("cap"), gstring("question?")));
    QVERIFY(!ask_yes_no(nullptr, gstring("cap"), gstring("again?")));
    // Recorded as call 2, with kind "message", its caption and its kind number.
    message_box(nullptr, gstring("ctx"), gstring("msg"), 1);
    // Both kinds of question answer from the one queue.
    seam.answers.push_back(true);
    QVERIFY(ask_yes_no_default_no(nullptr, gstring("cap"), gstring("overwrite?")));
    QVERIFY(!ask_yes_no_default_no(nullptr, gstring("cap"), gstring("overwrite again?")));
    // Five calls so far: two asks, one message and two default-no asks. The default_no field tells
    // the two kinds of question apart.
    QCOMPARE(int(seam.calls.size()), 5);
    QCOMPARE(seam.calls[0].kind, std::string("ask"));
    QVERIFY(!seam.calls[0].default_no);
    QCOMPARE(seam.calls[2].kind, std::string("message"));
    QCOMPARE(seam.calls[2].caption, std::string("ctx"));
    QCOMPARE(seam.calls[2].number, 1);
    QCOMPARE(seam.calls[3].kind, std::string("ask"));
    QVERIFY(seam.calls[3].default_no);
    QCOMPARE(seam.calls[4].text, std::string("overwrite again?"));
    QVERIFY(seam.calls[4].default_no);
    // A details box is recorded as a message too, as call 5, with its details text kept in a field
    // of its own.
    details_box(nullptr, gstring("file"), gstring("2 skipped"), gstring("A\nB\n"));
    QCOMPARE(seam.calls[5].kind, std::string("message"));
    QCOMPARE(seam.calls[5].text, std::string("2 skipped"));
    QCOMPARE(seam.calls[5].details, std::string("A\nB\n"));
    // The headless defaults: nothing picked, file choice cancelled.
    SelectDialog dlg(nullptr);
    // Under the seam, select_many picks nothing, and the file helpers report a cancellation and
    // empty the name passed in.
    QCOMPARE(select_many(&dlg, names_of({"a"}), "p").Count(), 0);
    gstring name("keep");
    QVERIFY(!open_file_dialog(nullptr, name, "Please, select database file name"));
    QVERIFY(name.Empty());
    name = "keep";
    QVERIFY(!save_file_dialog(nullptr, name, "p"));
    QVERIFY(name.Empty());
}

// Runs the real file dialog in a temporary working directory that holds one empty file, base.mst.
// The previous working directory is restored at the end.
void TestDialogs::fileDialogs()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString old_dir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QFile f(dir.filePath(QStringLiteral("base.mst")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    // Cancelled with a name on entry: the name is emptied.
    QString caption, object_name;
    QStringList filters;
    when_modal([&](QWidget* w) {
        QFileDialog* fd = qobject_cast<QFileDialog*>(w);
        QVERIFY(fd);
        caption = fd->windowTitle();
        object_name = fd->objectName();
        filters = fd->nameFilters();
        fd->reject();
    });
    gstring name("something");
    // false asks for an open dialog, titled "Open file". The prompt text becomes the dialog's
    // object name rather than its title, the only filter is "*", and cancelling empties the name
    // passed in.
    QVERIFY(!run_file_dialog(nullptr, name, "Please, select database file name", false));
    QVERIFY(name.Empty());
    QCOMPARE(caption, QStringLiteral("Open file"));
    QCOMPARE(object_name, QStringLiteral("Please, select database file name"));
    QCOMPARE(filters, QStringList{QStringLiteral("*")});

    // Accepted: the chosen file, as a full path.
    when_modal([&](QWidget* w) {
        QFileDialog* fd = qobject_cast<QFileDialog*>(w);
        QVERIFY(fd);
        // Selects the file by relative name in the current directory. The result is expected as a
        // full path.
        fd->selectFile(QStringLiteral("base.mst"));
        static_cast<QDialog*>(fd)->accept();
    });
    QVERIFY(run_file_dialog(nullptr, name, "open", false));
    // Both paths are canonicalised, so symbolic links and relative parts in the temporary path do
    // not break the comparison.
    QCOMPARE(QFileInfo(file_qstring(name.CStr())).canonicalFilePath(),
             QFileInfo(f.fileName()).canonicalFilePath());

    // Save As: any new name; the name on entry is preselected.
    QString preselected;
    when_modal([&](QWidget* w) {
        QFileDialog* fd = qobject_cast<QFileDialog*>(w);
        QVERIFY(fd);
        caption = fd->windowTitle();
        filters = fd->nameFilters();
        preselected = fd->selectedFiles().value(0);
        static_cast<QDialog*>(fd)->accept();
    });
    // The name on entry is "new.txt". With true the dialog is "Save As" with the filters "*" and
    // "*.txt", and that name is preselected.
    name = "new.txt";
    QVERIFY(run_file_dialog(nullptr, name, "Backup file", true));
    QCOMPARE(caption, QStringLiteral("Save As"));
    QCOMPARE(filters, (QStringList{QStringLiteral("*"), QStringLiteral("*.txt")}));
    QVERIFY(preselected.endsWith(QStringLiteral("new.txt")));
    // Accepting returns a full path ending in "/new.txt". No file is created, as the next line
    // checks.
    QVERIFY(file_qstring(name.CStr()).endsWith(QStringLiteral("/new.txt")));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("new.txt")))); // nothing created

    // Relative names are looked up from the current directory, so base.mst is found there. A null
    // pointer gives false.
    QVERIFY(file_path_exists("base.mst"));
    QVERIFY(!file_path_exists("base.pmg"));
    QVERIFY(!file_path_exists(nullptr));
    QVERIFY(QDir::setCurrent(old_dir));
}

// Checks the fixed form: 310x200 with no minimum size, the caption, modality, two groups of radio
// buttons, Ok and Cancel, and the heading label.
void TestDialogs::unitDialogForm()
{
    UnitDialog dlg;
    QCOMPARE(dlg.size(), QSize(310, 200));
    QCOMPARE(dlg.minimumSize(), QSize(0, 0));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("Units for the thermodynamic properties"));
    QVERIFY(dlg.isModal());
    // Each radio's parent frame is checked too. RadioButton_3 and RadioButton_1 both sit at (10,
    // 10) because positions are relative to their own group frame.
    struct Radio { const char* name; const char* text; QRect geometry; const char* group; bool on; };
    const Radio radios[] = {
        {"RadioButton_3", "&Kilo", QRect(10, 10, 100, 30), "ButtonGroup_2", true},
        {"RadioButton_4", "O&ne", QRect(10, 40, 80, 30), "ButtonGroup_2", false},
        {"RadioButton_1", "&Joules", QRect(10, 10, 100, 30), "ButtonGroup_1", true},
        {"RadioButton_2", "C&alories", QRect(10, 40, 100, 30), "ButtonGroup_1", false},
    };
    for (const Radio& r : radios) {
        QRadioButton* b = dlg.findChild<QRadioButton*>(QString::fromLatin1(r.name));
        QVERIFY2(b, r.name);
        QCOMPARE(b->text(), QString::fromLatin1(r.text));
        QCOMPARE(b->geometry(), r.geometry);
        QCOMPARE(b->parentWidget()->objectName(), QString::fromLatin1(r.group));
        QCOMPARE(b->isChecked(), r.on);
    }
    // The frames sit side by side: the Kilo/One group at x 20 and the Joules/Calories group at x
    // 150, both at y 40.
    QCOMPARE(dlg.findChild<QFrame*>(QStringLiteral("ButtonGroup_2"))->geometry(), QRect(20, 40, 120, 80));
    QCOMPARE(dlg.findChild<QFrame*>(QStringLiteral("ButtonGroup_1"))->geometry(), QRect(150, 40, 130, 80));
    QPushButton* ok = dlg.findChild<QPushButton*>(QStringLiteral("PushButton_37"));
    QPushButton* cancel = dlg.findChild<QPushButton*>(QStringLiteral("PushButton_38"));
    QCOMPARE(ok->text(), QStringLiteral("&OK"));
    QCOMPARE(ok->geometry(), QRect(20, 150, 100, 30));
    QCOMPARE(cancel->text(), QStringLiteral("&Cancel"));
    QCOMPARE(cancel->geometry(), QRect(180, 150, 100, 30));
    QVERIFY(!ok->autoDefault() && !cancel->autoDefault());
    QLabel* heading = dlg.findChild<QLabel*>(QStringLiteral("Label_2"));
    QCOMPARE(heading->text(), QStringLiteral("Units for the thermodynamic properties"));
    QCOMPARE(heading->geometry(), QRect(10, 0, 280, 30));
}

// SetData takes the joules and kilo choices as flags and GetData writes them back as chars.
// SetData(false, true) checks Calories and Kilo, and GetData then gives joules 0 and kilo 1.
void TestDialogs::unitDialogData()
{
    UnitDialog dlg;
    auto radio = [&](const char* n) { return dlg.findChild<QRadioButton*>(QString::fromLatin1(n)); };
    // Both outputs start at -1, so a GetData that wrote nothing would fail the comparisons.
    char joules = -1, kilo = -1;
    // Kilocalories.
    dlg.SetData(false, true);
    QVERIFY(radio("RadioButton_2")->isChecked() && !radio("RadioButton_1")->isChecked());
    QVERIFY(radio("RadioButton_3")->isChecked() && !radio("RadioButton_4")->isChecked());
    dlg.GetData(joules, kilo);
    QCOMPARE(int(joules), 0);
    QCOMPARE(int(kilo), 1);
    // The user picks "O&ne" and "&Joules": each switches its partner off.
    QTest::mouseClick(radio("RadioButton_4"), Qt::LeftButton);
    QTest::mouseClick(radio("RadioButton_1"), Qt::LeftButton);
    // Each group keeps a single checked button, so clicking One unchecks Kilo and clicking Joules
    // unchecks Calories.
    QVERIFY(!radio("RadioButton_3")->isChecked());
    QVERIFY(!radio("RadioButton_2")->isChecked());
    // After the clicks, GetData reports joules 1 and kilo 0.
    dlg.GetData(joules, kilo);
    QCOMPARE(int(joules), 1);
    QCOMPARE(int(kilo), 0);
}

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
