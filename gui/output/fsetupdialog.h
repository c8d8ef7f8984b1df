// The output setup dialog: how real values of each status are written, the
// index offset, the line length, valence printing and the stoichiometry,
// comment and reference formats, all set in one go.
#ifndef VELDRIX_GUI_OUTPUT_FSETUPDIALOG_H
#define VELDRIX_GUI_OUTPUT_FSETUPDIALOG_H

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class TFormatState;

class FSetupDialogData : public QDialog
{
    Q_OBJECT

public:
    FSetupDialogData(QWidget* parent = nullptr, const char* name = nullptr);
    ~FSetupDialogData() override;

protected:
    // One group per value status: unset, entered, calculated.
    struct ModeGroup
    {
        QRadioButton* default_button;
        QRadioButton* blank_button;
        QRadioButton* star_button;
        QRadioButton* own_button;
        QLineEdit* own_text;
    };
    ModeGroup groups[3];
    QSpinBox* SpinBox_1;   // index offset
    QSpinBox* SpinBox_2;   // line length
    QCheckBox* CheckBox_1; // print valence
    QLineEdit* LineEdit_6; // stoichiometry format
    QLineEdit* LineEdit_7; // comment format
    QLineEdit* LineEdit_8; // reference format
};

class FSetupDialog : public FSetupDialogData
{
    Q_OBJECT

public:
    FSetupDialog(QWidget* parent = nullptr, const char* name = nullptr);
    ~FSetupDialog() override;

    void SetData(TFormatState* state);
    // Writes the dialog back through the setters the script commands use;
    // the first refused value raises its TError and stops there.
    void GetData();

private:
    TFormatState* state;
};

#endif
