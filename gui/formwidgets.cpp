/*
 * Creates the buttons and labels of the fixed-position forms, each with its object name, geometry
 * and Latin-1 text. Buttons are made neither default nor auto-default, so Return never presses
 * them; labels are left aligned, vertically centred, and framed as the caller asks.
 */
#include "formwidgets.h"

#include <QLabel>
#include <QPushButton>

QPushButton* form_button(QWidget* parent, const char* name, const char* text, int x, int y,
                         int w, int h)
{
    QPushButton* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, w, h);
    b->setText(QString::fromLatin1(text));
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLabel* form_label(QWidget* parent, const char* name, const char* text, int x, int y, int w,
                   int h, int frame_style)
{
    QLabel* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(x, y, w, h);
    l->setFrameStyle(frame_style);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setText(QString::fromLatin1(text));
    return l;
}
