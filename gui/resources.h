// Where the program finds its help pages (doc/html) and pictures (bmp):
// under the current folder first, then under the folder it was built from,
// then under the folder it was installed with. So a start from any folder
// still finds them.
#ifndef VELDRIX_GUI_RESOURCES_H
#define VELDRIX_GUI_RESOURCES_H

#include <QIcon>
#include <QString>
#include <QStyle>

// The absolute path of relative (a file or folder, such as "doc/html" or
// "bmp/help.png") under the first of the three folders that holds it; under
// the current folder when none does.
QString resource_path(const char* relative);

// The picture file (relative, as above) as an icon; the style's standard
// icon when the file is missing or unreadable, never an empty one.
QIcon resource_icon(const char* relative, QStyle::StandardPixmap fallback);

#endif
