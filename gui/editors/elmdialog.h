// The element editor: one element record of the open database at a time, on
// the edit record of the element file.
#ifndef VELDRIX_GUI_ELMDIALOG_H
#define VELDRIX_GUI_ELMDIALOG_H

#include "recordeditor.h"
#include "recordkinds.h"

class ElmDialog : public RecordEditor
{
    Q_OBJECT

public:
    // Built hidden on the file's edit record; the file shows it.
    ElmDialog(TElement* file, QWidget* parent);
    ~ElmDialog() override;

    void ShowRecord(int index) override;

public Q_SLOTS:
    // "VELDRIX: Elements in DataBase " and the database name.
    void SetCaption();
    // The element help page.
    void CmHelpGeneral();

protected:
    const char* HelpPage() const override { return "elements.html"; }
    void StoreRecord() override;

private:
    ElementKind kind;
    TElement* file;

    void LoadRecord();
};

#endif
