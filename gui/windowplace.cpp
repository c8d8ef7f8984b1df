#include "windowplace.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

namespace {

// In one direction: where a span of size at pos goes to lie within the span
// of extent at low.
int fit_span(int pos, int size, int low, int extent)
{
    if (size >= extent || pos < low)
        return low;
    if (pos + size > low + extent)
        return low + extent - size;
    return pos;
}

QMargins margins_of(const QWidget* window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                    frame.right() - inner.right(), frame.bottom() - inner.bottom());
}

// The title bar and borders around a window. The window system tells them
// only once a window has been shown: then the window's own, else those of
// another shown window, else room for a tall title bar and wide borders.
QMargins frame_margins(const QWidget* window)
{
    QMargins m = margins_of(window);
    if (!m.isNull())
        return m;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* w : windows) {
        if (w == window || !w->isVisible())
            continue;
        m = margins_of(w);
        if (!m.isNull())
            return m;
    }
    return QMargins(10, 40, 10, 10);
}

} // namespace

QPoint fit_position(const QRect& frame, const QRect& available)
{
    return QPoint(fit_span(frame.x(), frame.width(), available.x(), available.width()),
                  fit_span(frame.y(), frame.height(), available.y(), available.height()));
}

void place_on_screen(QWidget* window)
{
    if (!window || !window->isWindow())
        return;
    // A top-level window's position is that of its frame.
    QRect frame(window->pos(), window->size().grownBy(frame_margins(window)));
    QScreen* screen = window->screen();
    const bool placed_before = window->testAttribute(Qt::WA_WState_Created);
    if (!placed_before) {
        const QWidget* parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        const QPoint middle = parent && parent->isVisible() ? parent->frameGeometry().center()
                                                            : screen->availableGeometry().center();
        if (QScreen* under = QGuiApplication::screenAt(middle))
            screen = under;
        frame.moveCenter(middle);
    }
    const QPoint at = fit_position(frame, screen->availableGeometry());
    if (!placed_before || at != window->pos())
        window->move(at);
}
