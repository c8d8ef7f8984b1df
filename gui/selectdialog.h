// The list chooser behind select_one and select_many: one dialog serves
// single and multiple choice in turn, its owner keeps it.
#ifndef VELDRIX_GUI_SELECTDIALOG_H
#define VELDRIX_GUI_SELECTDIALOG_H

#include <QDialog>

#include "gstring.h"

class QLabel;
class QListWidget;
class QPushButton;

class SelectDialogData : public QDialog
{
    Q_OBJECT

public:
    SelectDialogData(QWidget* parent = nullptr, const char* name = nullptr);
    ~SelectDialogData() override;

protected:
    QListWidget* ListBox_1;
    QPushButton* PushButton_2;
    QPushButton* PushButton_3;
    QLabel* Label_1;

protected Q_SLOTS:
    virtual void CmClearAll() = 0;
    virtual void CmSelectAll() = 0;
};

class SelectDialog : public SelectDialogData
{
    Q_OBJECT

public:
    explicit SelectDialog(QWidget* parent);
    ~SelectDialog() override;

    // Single choice: the names, the item at current preselected.
    void SetData(const char* prompt, const TCStringArray& names, int current);
    // Multiple choice: the names, the given indices preselected.
    void SetDataMulti(const char* prompt, const TCStringArray& names, const TCIntArray& selected);
    // The current item when accepted, else -1.
    int GetSelected() const;
    // Every selected index in ascending order when accepted, else empty.
    TCIntArray GetSelectedList() const;

    bool IsMultiple() const { return multiple; }

protected Q_SLOTS:
    void CmClearAll() override;
    void CmSelectAll() override;

protected:
    // Return on the list accepts the dialog, like a double-click.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool multiple;

    void fill(const char* prompt, const TCStringArray& names);
};

#endif
