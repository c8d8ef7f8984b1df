// The field editors of the record edit window: one value (RecLineEdit), the
// name, formula and symbol (SLineEdit), the comment and reference
// (SMultiLineEdit) and the stoichiometry list (SListBox).
//
// Each opens the help page of its field on F1 ("keywords.html#" and the
// text of its keyword label) and marks the EditWindow it sits in as changed
// when the user changes its content. The labels belong to the edit window.
#ifndef VELDRIX_GUI_FIELDEDIT_H
#define VELDRIX_GUI_FIELDEDIT_H

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include "gstring.h"
#include "terror.h"

class QLabel;

class QKeyEvent;

// Opens "keywords.html#" and the label's text in the help window.
void open_field_help(const QLabel* label);
// Whether a number field (a value or a coefficient) takes the key: editing
// keys, keys without a character, Ctrl combinations and "0123456789.eE-+".
bool is_number_field_key(const QKeyEvent* event);

// One thermodynamic value: the value's text ("%.15g", "---" when not set),
// its status mark and unit in the units label ("*kJ" calculated, " kJ"
// entered), and only the characters of a number as input.
class RecLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    // At (x, y) of parent, 140 x 20, showing value; units and name are the
    // labels right and left of it.
    RecLineEdit(int x, int y, int id, const real_data_rec& value, QLabel* units, QLabel* name,
                QWidget* parent, const char* object_name);
    ~RecLineEdit() override;

    // Shows the value, its mark and unit; the field counts as not edited.
    void SetValue(const real_data_rec& value);
    // The value the field holds now: the shown value itself while its text
    // is unchanged (a calculated value stays calculated), else the text read
    // as an entered value ("---" or an empty text: not set). A text that is
    // no number gives the value last held; HoldsValue tells it apart.
    real_data_rec GetValue();
    // Whether the text reads back as a value (read_value_text).
    bool HoldsValue() const;

    int DataId() const { return data_id; }
    QLabel* UnitsLabel() const { return units_label; }
    QLabel* NameLabel() const { return name_label; }
    // The user changed the text since the field was shown or got the focus.
    bool Edited() const { return modified; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    // An edited field shows its value again as entered; a text that is no
    // number stays as typed, for the user to mend.
    void focusOutEvent(QFocusEvent* event) override;

protected Q_SLOTS:
    void EvChange();

private:
    QLabel* units_label;
    QLabel* name_label;
    bool modified;
    int data_id;
    real_data_rec value;
    gstring shown_text; // the text SetValue put in the field
};

// NAME, COMPOSITION or SYMBOL: any text.
class SLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    SLineEdit(QLabel* label, QWidget* parent, const char* object_name);
    ~SLineEdit() override;
    QLabel* Label() const { return label; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

protected Q_SLOTS:
    void EvChange();

private:
    QLabel* label;
};

// COMMENT or REFERENCE: any text over several lines.
class SMultiLineEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    SMultiLineEdit(QLabel* label, QWidget* parent, const char* object_name);
    ~SMultiLineEdit() override;
    QLabel* Label() const { return label; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

protected Q_SLOTS:
    void EvChange();

private:
    QLabel* label;
};

// The stoichiometry list. Its changes come from the edit window, which
// marks itself changed; EvChange is connected to nothing.
class SListBox : public QListWidget
{
    Q_OBJECT

public:
    SListBox(QLabel* label, QWidget* parent, const char* object_name);
    ~SListBox() override;
    QLabel* Label() const { return label; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

protected Q_SLOTS:
    void EvChange();

private:
    QLabel* label;
};

#endif
