/*
 * Builds a fixed-size modal list dialog that serves both single and multiple choice. SetData or
 * SetDataMulti refills the list, sets the selection mode and shows Select All and Clear All only
 * for multiple choice. After exec, GetSelected or GetSelectedList reads the answer, which is -1 or
 * empty unless the dialog was accepted. Because each fill clears the list, one instance can be
 * refilled and shown again.
 */
#include "selectdialog.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "dialogs.h"
#include "formwidgets.h"

SelectDialogData::SelectDialogData(QWidget* parent, const char* name) : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(true);
    resize(370, 240);
    // Equal minimum and maximum sizes fix the dialog at 370 by 240.
    setMinimumSize(370, 240);
    setMaximumSize(370, 240);

    ListBox_1 = new QListWidget(this);
    ListBox_1->setObjectName(QStringLiteral("ListBox_1"));
    ListBox_1->setGeometry(20, 40, 220, 170);
    ListBox_1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    ListBox_1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ListBox_1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    QPushButton* ok = form_button(this, "PushButton_1", "&Ok", 260, 50, 90, 30);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    QPushButton* cancel = form_button(this, "PushButton_4", "&Cancel", 260, 90, 90, 30);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    PushButton_2 = form_button(this, "PushButton_2", "&Select All", 260, 130, 90, 30);
    connect(PushButton_2, &QPushButton::clicked, this, &SelectDialogData::CmSelectAll);
    PushButton_3 = form_button(this, "PushButton_3", "C&lear all", 260, 170, 90, 30);
    connect(PushButton_3, &QPushButton::clicked, this, &SelectDialogData::CmClearAll);

    Label_1 = form_label(this, "Label_1", "Select item(s):", 70, 10, 102, 18);
}

SelectDialogData::~SelectDialogData() = default;

SelectDialog::SelectDialog(QWidget* parent) : SelectDialogData(parent, nullptr), multiple(false)
{
    // A double-click or Return on an item accepts the choice in both modes.
    connect(ListBox_1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { accept(); });
    // The filter sees key presses before the list does, so Return can accept the dialog first.
    ListBox_1->installEventFilter(this);
}

SelectDialog::~SelectDialog() = default;

bool SelectDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == ListBox_1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // With no current item the key passes on unchanged.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ListBox_1->currentItem()) {
            accept();
            return true;
        }
    }
    return SelectDialogData::eventFilter(watched, event);
}

void SelectDialog::fill(const char* prompt, const TCStringArray& names)
{
    setWindowTitle(to_qstring(prompt));
    ListBox_1->clear();
    for (int i = 0; i < names.Count(); ++i)
        ListBox_1->addItem(to_qstring(names[i]));
}

void SelectDialog::SetData(const char* prompt, const TCStringArray& names, int current)
{
    multiple = false;
    fill(prompt, names);
    ListBox_1->setSelectionMode(QAbstractItemView::SingleSelection);
    // An index outside the list leaves no row current, so accepting without a click makes
    // GetSelected return -1.
    if (current >= 0 && current < ListBox_1->count())
        ListBox_1->setCurrentRow(current, QItemSelectionModel::ClearAndSelect);
    // Both buttons are hidden because only one item can be selected.
    PushButton_2->hide();
    PushButton_3->hide();
    ListBox_1->setFocus();
    update();
}

void SelectDialog::SetDataMulti(const char* prompt, const TCStringArray& names,
                                const TCIntArray& selected)
{
    multiple = true;
    ListBox_1->setSelectionMode(QAbstractItemView::MultiSelection);
    fill(prompt, names);
    if (ListBox_1->count() > 0)
        ListBox_1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    for (int i = 0; i < selected.Count(); ++i) {
        // item returns null for an index outside the list, so such indices are skipped.
        QListWidgetItem* item = ListBox_1->item(selected[i]);
        if (item)
            item->setSelected(true);
    }
    PushButton_2->show();
    PushButton_3->show();
    ListBox_1->setFocus();
    update();
}

int SelectDialog::GetSelected() const
{
    // result is Accepted only after accept, so Cancel, Escape or the close button gives -1.
    if (result() != QDialog::Accepted)
        return -1;
    return ListBox_1->currentRow();
}

TCIntArray SelectDialog::GetSelectedList() const
{
    TCIntArray list;
    if (result() != QDialog::Accepted)
        return list;
    // Scanning rows upward gives ascending order, whatever order the items were clicked in.
    for (int i = 0; i < ListBox_1->count(); ++i)
        if (ListBox_1->item(i)->isSelected())
            list.Add(i);
    return list;
}

void SelectDialog::CmSelectAll()
{
    for (int i = 0; i < ListBox_1->count(); ++i)
        ListBox_1->item(i)->setSelected(true);
}

void SelectDialog::CmClearAll()
{
    ListBox_1->clearSelection();
}
