// The product species, mineral and gas editor: one record of the product
// file at a time, on its edit record; the caption names the record's kind.
#ifndef VELDRIX_GUI_PMGDIALOG_H
#define VELDRIX_GUI_PMGDIALOG_H

#include "recordeditor.h"
#include "recordkinds.h"

class PMGDialog : public RecordEditor
{
    Q_OBJECT

public:
    // Built hidden on the file's edit record; the file shows it.
    PMGDialog(TPMGdata* file, QWidget* parent);
    ~PMGDialog() override;

    // Shows the record and sets the caption for its kind.
    void ShowRecord(int index) override;
    // "VELDRIX: " and a title by kind, then the database name.
    void SetCaption(int kind);

public Q_SLOTS:
    void CmCalcOPV();
    void CmCalcCHARGE();
    // The product species help page.
    void CmHelpGeneral();

protected:
    const char* HelpPage() const override { return "productsp.html"; }
    void StoreRecord() override;

private:
    PMGKind kind;
    TPMGdata* file;

    void LoadRecord();
};

#endif
