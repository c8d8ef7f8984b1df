// The units dialog: joules or calories, with or without kilo.
#ifndef VELDRIX_GUI_UNITDIALOG_H
#define VELDRIX_GUI_UNITDIALOG_H

#include <QDialog>

class QRadioButton;

// Holds the widgets. The radio buttons are protected so that UnitDialog can set and read them.
class UnitDialogData : public QDialog
{
    Q_OBJECT

public:
    UnitDialogData(QWidget* parent = nullptr, const char* name = nullptr);
    ~UnitDialogData() override;

protected:
    QRadioButton* RadioButton_3; // "&Kilo"
    QRadioButton* RadioButton_4; // "O&ne"
    QRadioButton* RadioButton_1; // "&Joules"
    QRadioButton* RadioButton_2; // "C&alories"
};

class UnitDialog : public UnitDialogData
{
    Q_OBJECT

public:
    UnitDialog(QWidget* parent = nullptr, const char* name = nullptr);
    ~UnitDialog() override;

    void SetData(bool joules, bool kilo);
    // Joules or kilo becomes 1 when that button is checked, else 0. The values are filled as
    // chars, not bools.
    void GetData(char& joules, char& kilo) const;
};

#endif
