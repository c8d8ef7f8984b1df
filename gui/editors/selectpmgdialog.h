// The product species picker: one or several records of the product file
// (product species, minerals and gases) by name. Three check boxes choose
// the kinds the list shows, products first, then minerals, then gases; the
// results are record indexes of the file, found by name.
#ifndef VELDRIX_GUI_SELECTPMGDIALOG_H
#define VELDRIX_GUI_SELECTPMGDIALOG_H

#include <QDialog>

#include "gstring.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class TPMGdata;

// The form: widgets only, its slots left to the dialog.
class SelectPMGDialogData : public QDialog
{
    Q_OBJECT

public:
    explicit SelectPMGDialogData(QWidget* parent = nullptr);
    ~SelectPMGDialogData() override;

protected:
    QGroupBox* ButtonGroup_1;
    QListWidget* ListBox_1;
    QPushButton* PushButton_1;
    QPushButton* PushButton_2;
    QPushButton* PushButton_3;
    QPushButton* PushButton_4;
    QLabel* Label_1;
    QCheckBox* CheckBox_1;
    QCheckBox* CheckBox_2;
    QCheckBox* CheckBox_3;

protected Q_SLOTS:
    virtual void CmClearAll() = 0;
    virtual void SetList(bool) = 0;
    virtual void CmSelectAll() = 0;
};

class SelectPMGDialog : public SelectPMGDialogData
{
    Q_OBJECT

public:
    SelectPMGDialog(QWidget* parent, TPMGdata* file);
    ~SelectPMGDialog() override;

    // One record: the prompt as caption, the entry at position current.
    void SetData(const char* prompt, int current);
    // Several records: the first entry selected.
    void SetDataMulti(const char* prompt);
    // The record index of the current entry when accepted, else -1.
    int GetSelected() const;
    // The record indexes of the selected entries in list order when
    // accepted, else empty.
    TCIntArray GetSelectedList() const;

public Q_SLOTS:
    void CmClearAll() override;
    void CmSelectAll() override;
    // Rebuilds the list from the check boxes (the argument is not used).
    void SetList(bool) override;

protected:
    // Return on the list accepts the dialog, like a double-click.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPMGdata* file;
};

// Runs the picker of file for one record (made with parent on first use):
// the chosen record index or -1.
int run_select_pmg(SelectPMGDialog*& picker, TPMGdata* file, QWidget* parent, const char* prompt,
                   int current);
// The same for several records, in the picker's order.
TCIntArray run_select_pmg_many(SelectPMGDialog*& picker, TPMGdata* file, QWidget* parent,
                               const char* prompt);

#endif
