/*
 * Builds a fixed-layout modal units dialog and moves the user's choice in and out of it.
 * UnitDialogData lays out two boxed pairs of radio buttons, Kilo or One and Joules or Calories,
 * with Kilo and Joules checked at start, plus OK and Cancel wired to accept and reject. UnitDialog
 * adds only the window title and the two data methods: SetData checks one button of each pair, and
 * GetData reports the checked ones as 1 or 0.
 */
#include "unitdialog.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "formwidgets.h"

namespace {

QFrame* make_group(QWidget* parent, const char* name, int x, int y, int w, int h)
{
    // The frame only draws the sunken box, and the buttons placed in it take coordinates relative
    // to it.
    QFrame* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(name));
    f->setFrameStyle(QFrame::Box | QFrame::Sunken);
    f->setGeometry(x, y, w, h);
    return f;
}

QRadioButton* make_radio(QWidget* parent, QButtonGroup* group, const char* name,
                         const char* text, int x, int y, int w, int h)
{
    QRadioButton* r = new QRadioButton(parent);
    r->setObjectName(QString::fromLatin1(name));
    r->setGeometry(x, y, w, h);
    r->setText(QString::fromLatin1(text));
    group->addButton(r);
    return r;
}

} // namespace

UnitDialogData::UnitDialogData(QWidget* parent, const char* name) : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(true);
    resize(310, 200);
    setMinimumSize(0, 0);
    setMaximumSize(32767, 32767);

    QFrame* multiplier = make_group(this, "ButtonGroup_2", 20, 40, 120, 80);
    // The QButtonGroup is not a widget. It makes its two buttons exclusive, and as a child of the
    // frame it is deleted with it.
    QButtonGroup* multiplier_group = new QButtonGroup(multiplier);
    multiplier_group->setExclusive(true);
    RadioButton_3 = make_radio(multiplier, multiplier_group, "RadioButton_3", "&Kilo", 10, 10, 100, 30);
    RadioButton_3->setChecked(true);
    RadioButton_4 = make_radio(multiplier, multiplier_group, "RadioButton_4", "O&ne", 10, 40, 80, 30);

    QFrame* energy = make_group(this, "ButtonGroup_1", 150, 40, 130, 80);
    QButtonGroup* energy_group = new QButtonGroup(energy);
    energy_group->setExclusive(true);
    RadioButton_1 = make_radio(energy, energy_group, "RadioButton_1", "&Joules", 10, 10, 100, 30);
    RadioButton_1->setChecked(true);
    RadioButton_2 = make_radio(energy, energy_group, "RadioButton_2", "C&alories", 10, 40, 100, 30);

    QPushButton* ok = form_button(this, "PushButton_37", "&OK", 20, 150, 100, 30);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    QPushButton* cancel = form_button(this, "PushButton_38", "&Cancel", 180, 150, 100, 30);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    form_label(this, "Label_2", "Units for the thermodynamic properties", 10, 0, 280, 30);
}

UnitDialogData::~UnitDialogData() = default;

UnitDialog::UnitDialog(QWidget* parent, const char* name) : UnitDialogData(parent, name)
{
    setWindowTitle(QStringLiteral("Units for the thermodynamic properties"));
}

UnitDialog::~UnitDialog() = default;

void UnitDialog::SetData(bool joules, bool kilo)
{
    // Checking one button of an exclusive group unchecks its partner, so one call per pair is
    // enough. SetData(false, true) leaves Calories and Kilo checked.
    if (joules)
        RadioButton_1->setChecked(true);
    else
        RadioButton_2->setChecked(true);
    if (kilo)
        RadioButton_3->setChecked(true);
    else
        RadioButton_4->setChecked(true);
}

void UnitDialog::GetData(char& joules, char& kilo) const
{
    // One button of each pair is always checked, so testing the first button decides both values.
    // After SetData(false, true), kilo is 1 and joules is 0.
    kilo = RadioButton_3->isChecked() ? 1 : 0;
    joules = RadioButton_1->isChecked() ? 1 : 0;
}
