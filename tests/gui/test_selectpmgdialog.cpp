// The product species picker: the list by kind, the results mapped back to
// record indexes by name, in single and multiple choice.
#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

#include "editor_test_db.h"
#include "gui_test_util.h"
#include "selectpmgdialog.h"

namespace {

// Collects the texts of the list named "ListBox_1" from top to bottom, so the tests can check the
// order the picker gives the entries, not just which entries it shows.
QStringList entries(QWidget* picker)
{
    QStringList out;
    QListWidget* list = picker->findChild<QListWidget*>(QStringLiteral("ListBox_1"));
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QListWidget* list_of(QWidget* picker)
{
    return picker->findChild<QListWidget*>(QStringLiteral("ListBox_1"));
}

// Looks the button up as a QAbstractButton by object name, so one helper clicks the push buttons
// of the picker.
void click(QWidget* picker, const char* name)
{
    QTest::mouseClick(picker->findChild<QAbstractButton*>(QString::fromLatin1(name)),
                      Qt::LeftButton);
}

// Copies the TCIntArray into a std::vector so QCOMPARE can check it against a brace list.
std::vector<int> to_vector(const TCIntArray& a)
{
    std::vector<int> out;
    for (int k = 0; k < a.Count(); ++k)
        out.push_back(a[k]);
    return out;
}

} // namespace

class TestSelectPMGDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsProductsThenMineralsThenGases();
    void singleChoiceGivesTheRecordIndex();
    void multipleChoiceInListOrder();
    void emptyAndCancelledGiveNothing();
};

void TestSelectPMGDialog::listsProductsThenMineralsThenGases()
{
    // The records are added with their kinds mixed (mineral, gas, product, mineral, product), so
    // the expected list shows the grouping: products, then minerals, then gases, each group in
    // record order.
    Db d;
    d.add_master("M");
    d.add_pmg("Calcite", K_MINERAL, {"M"});
    d.add_pmg("CO2(g)", K_GAS, {"M"});
    d.add_pmg("HCO3-", K_PRODUCT, {"M"});
    d.add_pmg("Gypsum", K_MINERAL, {"M"});
    d.add_pmg("OH-", K_PRODUCT, {"M"});

    QWidget owner;
    SelectPMGDialog picker(&owner, &d.db.products);
    QCOMPARE(picker.size(), QSize(390, 260));
    // Equal minimum and maximum sizes mean the picker cannot be resized.
    QCOMPARE(picker.minimumSize(), picker.maximumSize());
    QVERIFY(entries(&picker).isEmpty()); // building the form fills nothing
    // The list sits in a sunken Windows panel frame two pixels wide.
    QCOMPARE(list_of(&picker)->frameShape(), QFrame::WinPanel);
    QCOMPARE(list_of(&picker)->frameShadow(), QFrame::Sunken);
    QCOMPARE(list_of(&picker)->lineWidth(), 2);

    // SetData fills the list and sets the window title. With this call PushButton_2, the Select
    // All button of the multiple-choice test, stays hidden.
    picker.SetData("Please, Select Non-Master Species name", 0);
    QCOMPARE(picker.windowTitle(), QStringLiteral("Please, Select Non-Master Species name"));
    QCOMPARE(entries(&picker), (QStringList{"HCO3-", "OH-", "Calcite", "Gypsum", "CO2(g)"}));
    QVERIFY(picker.findChild<QPushButton*>(QStringLiteral("PushButton_2"))->isHidden());

    // Unchecking Mineral leaves products and gases, products first.
    picker.findChild<QCheckBox*>(QStringLiteral("CheckBox_2"))->setChecked(false);
    // Toggling a kind's check box rebuilds the list at once, without another SetData.
    QCOMPARE(entries(&picker), (QStringList{"HCO3-", "OH-", "CO2(g)"}));
    // The boxes keep their state for the next use.
    picker.SetData("again", 0);
    QCOMPARE(entries(&picker), (QStringList{"HCO3-", "OH-", "CO2(g)"}));

    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    // The picker is shown and saved as a screenshot in the test output directory; the test fails
    // if the image cannot be written.
    const QString png = QStringLiteral(VELDRIX_TEST_OUTPUT_DIR "/selectpmgdialog.png");
    QVERIFY(picker.grab().save(png));
    picker.hide();
}

void TestSelectPMGDialog::singleChoiceGivesTheRecordIndex()
{
    Db d;
    d.add_master("M");
    d.add_pmg("Calcite", K_MINERAL, {"M"}); // record 0
    d.add_pmg("HCO3-", K_PRODUCT, {"M"});   // record 1

    SelectPMGDialog* picker = nullptr;
    // picker starts null. The first run creates it under owner and stores it back, as the next two
    // checks confirm.
    QWidget owner;
    // The first entry (a product at record 1) with Ok.
    when_modal([](QWidget* w) { click(w, "PushButton_1"); });
    // HCO3- was added second, so it is record 1. As a product it is listed first, and Ok on the
    // preselected first entry returns 1.
    QCOMPARE(run_select_pmg(picker, &d.db.products, &owner, "p", 0), 1);
    QVERIFY(picker);
    QCOMPARE(picker->parentWidget(), &owner);
    // A double click on the mineral, listed second, accepts at once.
    SelectPMGDialog* same = picker;
    when_modal([](QWidget* w) {
        QListWidget* list = list_of(w);
        QRect r = list->visualItemRect(list->item(1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
    });
    // With a null parent this run reuses the picker kept from the first run, as the pointer check
    // below shows.
    QCOMPARE(run_select_pmg(picker, &d.db.products, nullptr, "p", 0), 0);
    QCOMPARE(picker, same);
}

void TestSelectPMGDialog::multipleChoiceInListOrder()
{
    Db d;
    d.add_master("M");
    d.add_pmg("Calcite", K_MINERAL, {"M"}); // 0
    d.add_pmg("CO2(g)", K_GAS, {"M"});      // 1
    d.add_pmg("HCO3-", K_PRODUCT, {"M"});   // 2

    QWidget owner; // the picker goes with its parent
    SelectPMGDialog* picker = nullptr;
    // The first entry starts selected; add the gas.
    when_modal([](QWidget* w) {
        // In multiple choice the Select All button is visible.
        QVERIFY(!w->findChild<QPushButton*>(QStringLiteral("PushButton_2"))->isHidden());
        QListWidget* list = list_of(w);
        QCOMPARE(list->selectedItems().size(), 1);
        list->item(2)->setSelected(true);
        click(w, "PushButton_1");
    });
    // The list reads HCO3- (record 2), Calcite (0), CO2(g) (1). The first and third entries are
    // selected, so the result is {2, 1}: list order, not record order.
    QCOMPARE(to_vector(run_select_pmg_many(picker, &d.db.products, &owner,
                                           "Please, select records to be deleted")),
             (std::vector<int>{2, 1}));
    QCOMPARE(picker->windowTitle(), QStringLiteral("Please, select records to be deleted"));

    // Select All, then a rebuild by a check box selects the first entry only.
    when_modal([](QWidget* w) {
        click(w, "PushButton_2");
        QCOMPARE(list_of(w)->selectedItems().size(), 3);
        // Dropping products leaves Calcite and CO2(g). The rebuild discards the Select All
        // selection and selects only the first entry, so Ok gives {0}.
        w->findChild<QCheckBox*>(QStringLiteral("CheckBox_1"))->setChecked(false);
        QCOMPARE(list_of(w)->selectedItems().size(), 1);
        QCOMPARE(list_of(w)->selectedItems()[0]->text(), QStringLiteral("Calcite"));
        click(w, "PushButton_1");
    });
    QCOMPARE(to_vector(run_select_pmg_many(picker, &d.db.products, nullptr, "p")),
             (std::vector<int>{0}));
    // The check boxes keep their state between runs, so products are turned back on here for the
    // next run.
    picker->findChild<QCheckBox*>(QStringLiteral("CheckBox_1"))->setChecked(true);

    // Clear all and Ok: nothing.
    when_modal([](QWidget* w) {
        // PushButton_3 clears every selection, so Ok returns an empty array.
        click(w, "PushButton_3");
        click(w, "PushButton_1");
    });
    QVERIFY(run_select_pmg_many(picker, &d.db.products, nullptr, "p").Count() == 0);
}

void TestSelectPMGDialog::emptyAndCancelledGiveNothing()
{
    Db d;
    d.add_master("M");
    d.add_pmg("HCO3-", K_PRODUCT, {"M"});

    QWidget owner;
    SelectPMGDialog* picker = nullptr;
    // PushButton_4 closes without a choice: -1 in single choice. Escape below gives an empty array
    // in multiple choice.
    when_modal([](QWidget* w) { click(w, "PushButton_4"); });
    QCOMPARE(run_select_pmg(picker, &d.db.products, &owner, "p", 0), -1);
    when_modal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    QCOMPARE(run_select_pmg_many(picker, &d.db.products, nullptr, "p").Count(), 0);

    // All three kinds unchecked: an empty list, nothing even after Ok.
    for (const char* box : {"CheckBox_1", "CheckBox_2", "CheckBox_3"})
        picker->findChild<QCheckBox*>(QString::fromLatin1(box))->setChecked(false);
    when_modal([](QWidget* w) {
        QCOMPARE(list_of(w)->count(), 0);
        click(w, "PushButton_1");
    });
    // Ok on an empty list still gives no record: -1 here and an empty array below.
    QCOMPARE(run_select_pmg(picker, &d.db.products, nullptr, "p", 0), -1);
    when_modal([](QWidget* w) { click(w, "PushButton_1"); });
    QCOMPARE(run_select_pmg_many(picker, &d.db.products, nullptr, "p").Count(), 0);
}

QTEST_MAIN(TestSelectPMGDialog)
#include "test_selectpmgdialog.moc"
