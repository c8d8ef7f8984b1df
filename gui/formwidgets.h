// The widgets of the designer forms: placed at fixed pixel positions,
// named like the form's own (PushButton_1, Label_2).
#ifndef VELDRIX_GUI_FORMWIDGETS_H
#define VELDRIX_GUI_FORMWIDGETS_H

#include <QFrame>

class QLabel;
class QPushButton;
class QWidget;

// A push button that is never a default button: Return belongs to the
// form's own fields.
QPushButton* form_button(QWidget* parent, const char* name, const char* text, int x, int y,
                         int w, int h);

// A label, left aligned and vertically centred, with the given frame.
QLabel* form_label(QWidget* parent, const char* name, const char* text, int x, int y, int w,
                   int h, int frame_style = QFrame::NoFrame);

#endif
