// Where a top-level window goes on the screen: inside the screen's
// available area (without panels and docks), so no part of a window opens
// out of reach. Windows are moved, never resized.
#ifndef VELDRIX_GUI_WINDOWPLACE_H
#define VELDRIX_GUI_WINDOWPLACE_H

#include <QPoint>
#include <QRect>

class QWidget;

// The top-left corner at which a frame of frame's size, now at frame's
// top-left corner, lies inside available, moved as little as possible. In a
// direction in which the frame is larger than available, its top or left
// edge goes to available's, so that corner stays in reach.
QPoint fit_position(const QRect& frame, const QRect& available);

// Moves a top-level window so that its frame (the window with the title bar
// and borders the window system adds) lies inside the available area of its
// screen. A window not yet shown goes over the middle of its parent's window,
// or of the screen when it has none, then inside. Called before a window is
// shown, or shown again, and when a shown window changes its size.
void place_on_screen(QWidget* window);

#endif
