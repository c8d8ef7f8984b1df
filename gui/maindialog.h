// The command panel: the main window's face, one button per command and
// the open database's name and record counts.
#ifndef VELDRIX_GUI_MAINDIALOG_H
#define VELDRIX_GUI_MAINDIALOG_H

#include <QWidget>

class QLabel;
class TDataBase;

class MainDialogData : public QWidget
{
    Q_OBJECT

public:
    MainDialogData(QWidget* parent = nullptr, const char* name = nullptr);
    ~MainDialogData() override;

protected:
    QLabel* Label_2; // database name
    QLabel* Label_3; // live element records
    QLabel* Label_4; // live master species records
    QLabel* Label_5; // product species/ minerals/ gases
    QLabel* Label_6; // stays empty

protected Q_SLOTS:
    virtual void CmAbout() = 0;
    virtual void CmProduct() = 0;
    virtual void CmHelp() = 0;
    virtual void CmMaster() = 0;
    virtual void CmElement() = 0;
    virtual void CmDatabase() = 0;
    virtual void CmExit() = 0;
    virtual void CmOutput() = 0;
};

class MainDialog : public MainDialogData
{
    Q_OBJECT

public:
    MainDialog(TDataBase* database, QWidget* parent = nullptr, const char* name = nullptr);
    ~MainDialog() override;

    // Shows the database name and the record counts kept by the files.
    void UpdateInfo();
    // The live element and master counts and the product/mineral/gas counts.
    void ShowCounts(int elements, int masters, int products, int minerals, int gases);

protected Q_SLOTS:
    void CmAbout() override;
    void CmProduct() override;
    void CmHelp() override;
    void CmMaster() override;
    void CmElement() override;
    void CmDatabase() override;
    void CmExit() override;
    void CmOutput() override;

private:
    TDataBase* database;
};

#endif
