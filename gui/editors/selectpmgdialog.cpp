/*
 * Builds the product species picker form and fills it from the product file. Each kind check box
 * rebuilds the list when toggled, and the list shows names taken by index from the file's
 * products, minerals and gases lists. SetData or SetDataMulti prepares a run in single or multiple
 * selection, exec runs it, and GetSelected or GetSelectedList maps the chosen names back to record
 * indexes with find_pmg_record. The run_ functions make the dialog once and reuse it, so the check
 * box states carry over from one run to the next.
 */
#include "selectpmgdialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "dialogs.h"
#include "formwidgets.h"
#include "pmgdata.h"

namespace {

// Each box starts checked, so the first list shows all three kinds; the geometry is in the group
// box's coordinates.
QCheckBox* kind_box(QWidget* parent, const char* name, const char* text, int y)
{
    QCheckBox* box = new QCheckBox(QString::fromLatin1(text), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(10, y, 90, 30);
    box->setChecked(true);
    return box;
}

} // namespace

SelectPMGDialogData::SelectPMGDialogData(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    resize(390, 260);
    setMinimumSize(390, 260);
    // Minimum and maximum equal the size, so the dialog cannot be resized and the fixed geometries
    // below stay valid.
    setMaximumSize(390, 260);

    ButtonGroup_1 = new QGroupBox(this);
    ButtonGroup_1->setObjectName(QStringLiteral("ButtonGroup_1"));
    ButtonGroup_1->setGeometry(260, 40, 110, 150);

    ListBox_1 = new QListWidget(this);
    ListBox_1->setObjectName(QStringLiteral("ListBox_1"));
    ListBox_1->setGeometry(30, 40, 220, 150);
    ListBox_1->setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    ListBox_1->setLineWidth(2);
    // The form starts in multiple selection; SetData and SetDataMulti set the mode again on each
    // run.
    ListBox_1->setSelectionMode(QAbstractItemView::MultiSelection);

    PushButton_1 = form_button(this, "PushButton_1", "&Ok", 20, 210, 86, 35);
    // OK accepts without looking at the selection; an empty selection later gives -1 or an empty
    // list.
    connect(PushButton_1, &QPushButton::clicked, this, &QDialog::accept);
    PushButton_2 = form_button(this, "PushButton_2", "&Select All", 110, 210, 87, 35);
    connect(PushButton_2, &QPushButton::clicked, this, &SelectPMGDialogData::CmSelectAll);
    PushButton_3 = form_button(this, "PushButton_3", "C&lear all", 200, 210, 86, 35);
    connect(PushButton_3, &QPushButton::clicked, this, &SelectPMGDialogData::CmClearAll);
    PushButton_4 = form_button(this, "PushButton_4", "&Cancel", 290, 210, 86, 35);
    connect(PushButton_4, &QPushButton::clicked, this, &QDialog::reject);

    Label_1 = form_label(this, "Label_1", "Select item(s):", 134, 5, 102, 18);

    // Checked before they are connected: building the form fills no list.
    CheckBox_1 = kind_box(ButtonGroup_1, "CheckBox_1", "&Product", 20);
    CheckBox_2 = kind_box(ButtonGroup_1, "CheckBox_2", "&Mineral", 60);
    CheckBox_3 = kind_box(ButtonGroup_1, "CheckBox_3", "&Gas", 100);
    // SetList is a pure virtual slot of the form, so a toggle reaches the dialog's own override.
    for (QCheckBox* box : {CheckBox_1, CheckBox_2, CheckBox_3})
        connect(box, &QCheckBox::toggled, this, &SelectPMGDialogData::SetList);
}

SelectPMGDialogData::~SelectPMGDialogData() = default;

SelectPMGDialog::SelectPMGDialog(QWidget* parent, TPMGdata* file)
    : SelectPMGDialogData(parent), file(file)
{
    // A double-click accepts with whatever entry is current.
    connect(ListBox_1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { accept(); });
    // The filter sees Return on the list before the list itself handles it.
    ListBox_1->installEventFilter(this);
}

SelectPMGDialog::~SelectPMGDialog() = default;

bool SelectPMGDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox_1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return with no current entry is not taken here and falls through to the default
        // handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ListBox_1->currentItem()) {
            accept();
            return true;
        }
    }
    return SelectPMGDialogData::eventFilter(watched, event);
}

void SelectPMGDialog::SetList(bool)
{
    // The list is rebuilt from scratch each time, so any earlier selection is lost.
    ListBox_1->clear();
    if (file) {
        const TCIntArray* lists[3] = {&file->products, &file->minerals, &file->gases};
        const QCheckBox* boxes[3] = {CheckBox_1, CheckBox_2, CheckBox_3};
        for (int k = 0; k < 3; ++k) {
            if (!boxes[k]->isChecked())
                continue;
            for (int j = 0; j < lists[k]->Count(); ++j) {
                const int index = (*lists[k])[j];
                // Indexes outside the names array are skipped silently: with 5 names, index 5
                // shows nothing.
                if (index >= 0 && index < file->names.Count())
                    ListBox_1->addItem(to_qstring(file->names[index]));
            }
        }
    }
    // In multiple selection ClearAndSelect leaves only the first row selected.
    if (ListBox_1->count() > 0)
        ListBox_1->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    ListBox_1->update();
}

void SelectPMGDialog::SetData(const char* prompt, int current)
{
    setWindowTitle(to_qstring(prompt));
    // The mode is set before SetList, so the first row's selection already follows single
    // selection.
    ListBox_1->setSelectionMode(QAbstractItemView::SingleSelection);
    SetList(true);
    // current is a row of the shown list, not a record index: with only minerals checked, row 0 is
    // the first mineral.
    if (current >= 0 && current < ListBox_1->count())
        ListBox_1->setCurrentRow(current, QItemSelectionModel::ClearAndSelect);
    // Select All and Clear all are hidden for one record; SetDataMulti shows them again because
    // the dialog is reused.
    PushButton_2->hide();
    PushButton_3->hide();
    ListBox_1->setFocus();
}

void SelectPMGDialog::SetDataMulti(const char* prompt)
{
    ListBox_1->setSelectionMode(QAbstractItemView::MultiSelection);
    setWindowTitle(to_qstring(prompt));
    SetList(true);
    PushButton_2->show();
    PushButton_3->show();
    ListBox_1->setFocus();
}

int SelectPMGDialog::GetSelected() const
{
    if (result() != QDialog::Accepted || !file)
        return -1;
    const QListWidgetItem* item = ListBox_1->currentItem();
    if (!item)
        return -1;
    // The index comes from a new look-up of the entry's name, not from its row.
    return file->find_pmg_record(from_qstring(item->text()).CStr());
}

TCIntArray SelectPMGDialog::GetSelectedList() const
{
    TCIntArray list;
    if (result() != QDialog::Accepted || !file)
        return list;
    for (int i = 0; i < ListBox_1->count(); ++i) {
        if (!ListBox_1->item(i)->isSelected())
            continue;
        const int index = file->find_pmg_record(from_qstring(ListBox_1->item(i)->text()).CStr());
        // Names the look-up does not find (negative index) are left out of the result.
        if (index >= 0)
            list.Add(index);
    }
    return list;
}

void SelectPMGDialog::CmSelectAll()
{
    ListBox_1->selectAll();
}

void SelectPMGDialog::CmClearAll()
{
    ListBox_1->clearSelection();
}

int run_select_pmg(SelectPMGDialog*& picker, TPMGdata* file, QWidget* parent, const char* prompt,
                   int current)
{
    // The picker is made once with the first call's parent and file; later calls' file and parent
    // are not used.
    if (!picker)
        picker = new SelectPMGDialog(parent, file);
    picker->SetData(prompt, current);
    picker->exec();
    return picker->GetSelected();
}

TCIntArray run_select_pmg_many(SelectPMGDialog*& picker, TPMGdata* file, QWidget* parent,
                               const char* prompt)
{
    if (!picker)
        picker = new SelectPMGDialog(parent, file);
    picker->SetDataMulti(prompt);
    picker->exec();
    return picker->GetSelectedList();
}
