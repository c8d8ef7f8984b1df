/*
 * Field widgets of the record edit window. Each widget opens the help page of its keyword label on
 * F1. On a text change, each walks up its parents to the enclosing EditWindow and sets that
 * window's changed flag. RecLineEdit keeps a real_data_rec beside the text that SetValue wrote.
 * Comparing the two lets GetValue tell an untouched value from one the user typed. Its key filter
 * passes only number characters. When it loses focus, an edited text that reads as a value is
 * shown again through SetValue.
 */
#include "fieldedit.h"

#include <QKeyEvent>
#include <QLabel>

#include <cstring>

#include "dialogs.h"
#include "editdata.h"
#include "editwindow.h"
#include "units.h"
#include "veldrix.h"

namespace {

// The edit window a field sits in learns that the user changed it.
void mark_changed(QWidget* field)
{
    // The search stops at the first EditWindow found. A field with no edit window above it marks
    // nothing.
    for (QWidget* w = field->parentWidget(); w; w = w->parentWidget()) {
        if (EditWindow* window = qobject_cast<EditWindow*>(w)) {
            window->SetModified(true);
            return;
        }
    }
}

bool is_help_key(const QKeyEvent* event)
{
    return event->key() == Qt::Key_F1;
}

} // namespace

void open_field_help(const QLabel* label)
{
    // Without a main window or a label there is no help to show, and F1 does nothing.
    if (!main_window || !label)
        return;
    // A label reading "S0", for example, opens "keywords.html#S0".
    gstring page("keywords.html#");
    page += from_qstring(label->text());
    main_window->ShowHelp(page.CStr());
}

// Keys that a value or coefficient field takes: editing keys, keys that
// carry no character, Ctrl combinations and the characters of a number.
bool is_number_field_key(const QKeyEvent* event)
{
    // Delete and Backspace come first, then Ctrl combinations, so shortcuts such as copy and paste
    // still reach the field.
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        return true;
    if (event->modifiers() & Qt::ControlModifier)
        return true;
    const QString text = event->text();
    // Keys that produce no text, such as arrows, Home and Tab, pass unfiltered.
    if (text.isEmpty())
        return true;
    if (text.size() != 1)
        return false;
    // toLatin1 gives '\0' for characters outside Latin-1. That case must be excluded explicitly,
    // because strchr with '\0' finds the string's terminator and returns non-null. For example,
    // '7' passes and 'x' is refused.
    const char c = text.at(0).toLatin1();
    return c != '\0' && std::strchr("0123456789.eE-+", c) != nullptr;
}

// ---- RecLineEdit ----------------------------------------------------------

RecLineEdit::RecLineEdit(int x, int y, int id, const real_data_rec& initial, QLabel* units,
                         QLabel* name, QWidget* parent, const char* object_name)
    : QLineEdit(parent), units_label(units), name_label(name), modified(false), data_id(id)
{
    setObjectName(QString::fromLatin1(object_name));
    setGeometry(x, y, 140, 20);
    // Room for every "%.15g" text, so a value shown reads back unchanged.
    setMaxLength(VALUE_TEXT_LENGTH);
    SetValue(initial);
    // The connection is made after the first SetValue, so filling the initial text does not mark
    // the window changed.
    connect(this, &QLineEdit::textChanged, this, &RecLineEdit::EvChange);
    show();
    if (units_label)
        units_label->show();
}

RecLineEdit::~RecLineEdit() = default;

void RecLineEdit::SetValue(const real_data_rec& v)
{
    // The text is remembered so that GetValue can tell whether the user altered it.
    shown_text = v.value_text();
    setText(to_qstring(shown_text));
    // The cursor goes to the start, so a long value shows its first digits.
    setCursorPosition(0);
    if (units_label) {
        // The units label becomes the status mark followed by the unit that global_units gives for
        // this data id.
        gstring mark = v.status_mark();
        mark += global_units.unit_label(data_id);
        units_label->setText(to_qstring(mark));
    }
    value = v;
    // setText above already fired EvChange, which set modified; it is cleared here so a freshly
    // shown value counts as not edited.
    modified = false;
}

real_data_rec RecLineEdit::GetValue()
{
    real_data_rec v;
    // read_value_text compares the text against shown_text and the last value. When it fails,
    // value stays unchanged, so the last value held is returned.
    if (read_value_text(from_qstring(text()).CStr(), shown_text, value, v))
        value = v;
    return value;
}

bool RecLineEdit::HoldsValue() const
{
    real_data_rec v;
    return read_value_text(from_qstring(text()).CStr(), shown_text, value, v);
}

void RecLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (is_help_key(event)) {
        open_field_help(name_label);
        return;
    }
    if (is_number_field_key(event))
        QLineEdit::keyPressEvent(event);
}

void RecLineEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // From here on, modified counts only edits made since this focus.
    modified = false;
}

void RecLineEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // An untouched field is left as it is, and so is a text that reads as no value, which keeps
    // the user's typing.
    if (!modified || !HoldsValue())
        return;
    real_data_rec v = GetValue();
    if (v.status == 2)
        v.status = 1;
    // SetValue reformats the text, refreshes the mark and replaces shown_text, so the next
    // GetValue compares against this new text.
    SetValue(v);
}

void RecLineEdit::EvChange()
{
    modified = true;
    mark_changed(this);
}

// ---- SLineEdit ------------------------------------------------------------

SLineEdit::SLineEdit(QLabel* label_, QWidget* parent, const char* object_name)
    : QLineEdit(parent), label(label_)
{
    setObjectName(QString::fromLatin1(object_name));
    connect(this, &QLineEdit::textChanged, this, &SLineEdit::EvChange);
    show();
}

SLineEdit::~SLineEdit() = default;

void SLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (is_help_key(event)) {
        open_field_help(label);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SLineEdit::EvChange()
{
    mark_changed(this);
}

// ---- SMultiLineEdit -------------------------------------------------------

SMultiLineEdit::SMultiLineEdit(QLabel* label_, QWidget* parent, const char* object_name)
    : QPlainTextEdit(parent), label(label_)
{
    setObjectName(QString::fromLatin1(object_name));
    connect(this, &QPlainTextEdit::textChanged, this, &SMultiLineEdit::EvChange);
    show();
}

SMultiLineEdit::~SMultiLineEdit() = default;

void SMultiLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (is_help_key(event)) {
        open_field_help(label);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void SMultiLineEdit::EvChange()
{
    mark_changed(this);
}

// ---- SListBox -------------------------------------------------------------

SListBox::SListBox(QLabel* label_, QWidget* parent, const char* object_name)
    : QListWidget(parent), label(label_)
{
    setObjectName(QString::fromLatin1(object_name));
    show();
}

SListBox::~SListBox() = default;

void SListBox::keyPressEvent(QKeyEvent* event)
{
    if (is_help_key(event)) {
        open_field_help(label);
        return;
    }
    QListWidget::keyPressEvent(event);
}

void SListBox::EvChange()
{
    mark_changed(this);
}
