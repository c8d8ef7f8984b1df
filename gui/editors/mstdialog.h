// The master species editor: one master species of the open database at a
// time, primary or secondary, on the edit record of the master file.
#ifndef VELDRIX_GUI_MSTDIALOG_H
#define VELDRIX_GUI_MSTDIALOG_H

#include "recordeditor.h"
#include "recordkinds.h"

class TMaster;

class MstDialog : public RecordEditor
{
    Q_OBJECT

public:
    // Built hidden on the file's edit record; the file shows it.
    MstDialog(TMaster* file, QWidget* parent);
    ~MstDialog() override;

    void ShowRecord(int index) override;

public Q_SLOTS:
    // "VELDRIX: Master Species in DataBase " and the database name.
    void SetCaption();
    // The sums over the reaction of a secondary master species.
    void CmCalcOPV();
    void CmCalcCHARGE();
    // The master species help page.
    void CmHelpGeneral();

protected:
    const char* HelpPage() const override { return "mastersp.html"; }
    void StoreRecord() override;

private:
    MasterKind kind;
    TMaster* file;

    // The edit record into the buffer.
    void LoadRecord();
};

#endif
