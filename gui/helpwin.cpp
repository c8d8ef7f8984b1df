/*
 * Builds a non-modal help window: a text browser with Back, Forward and Close buttons, loading an
 * HTML page given as a path that may carry an anchor. The constructor lays out the buttons, loads
 * the first page through SetPage and shows the window at once. SetPage can be called again to move
 * an open window to another page. On close the window tells the main window and schedules its own
 * deletion.
 */
#include "helpwin.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

#include "dialogs.h"
#include "veldrix.h"
#include "veldrixapp.h"
#include "windowplace.h"

HelpWin::HelpWin(const char* page) : QDialog(nullptr)
{
    setModal(false);
    setWindowTitle(QStringLiteral("VELDRIX Help"));

    QVBoxLayout* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QHBoxLayout* row = new QHBoxLayout();
    column->addLayout(row);
    browser = new QTextBrowser(this);
    browser->document()->setDefaultStyleSheet(help_style_sheet());

    QPushButton* back = new QPushButton(QStringLiteral("&Back"), this);
    row->addWidget(back, 10);
    connect(back, &QPushButton::clicked, browser, &QTextBrowser::backward);
    QPushButton* forward = new QPushButton(QStringLiteral("&Forward"), this);
    row->addWidget(forward, 10);
    connect(forward, &QPushButton::clicked, browser, &QTextBrowser::forward);
    QPushButton* close_button = new QPushButton(QStringLiteral("&Close"), this);
    row->addWidget(close_button, 10);
    connect(close_button, &QPushButton::clicked, this, &QWidget::close);
    // No button becomes the dialog's default, so pressing Enter in the browser does not trigger
    // Back, Forward or Close.
    for (QPushButton* b : {back, forward, close_button})
        b->setAutoDefault(false);

    SetPage(page);
    browser->setMinimumSize(300, 220);
    column->addWidget(browser, 10);

    resize(800, 400);
    place_on_screen(this);
    show();
}

HelpWin::~HelpWin() = default;

void HelpWin::SetPage(const char* path)
{
    QString text = file_qstring(path);
    QString anchor;
    // The anchor is looked for only after the last slash, so a '#' in a directory name stays in
    // the path: "help/a#b/page.html#top" gives the file "help/a#b/page.html" and the anchor "top".
    const int slash = int(text.lastIndexOf(QLatin1Char('/')));
    const int hash = int(text.indexOf(QLatin1Char('#'), slash < 0 ? 0 : slash));
    if (hash >= 0) {
        anchor = text.mid(hash + 1);
        text.truncate(hash);
    }
    QUrl url = QUrl::fromLocalFile(text);
    // A path ending in a bare '#' leaves the anchor empty, so no fragment is set.
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    browser->setSource(url);
}

void HelpWin::closeEvent(QCloseEvent* event)
{
    // main_window may be null; it is told of the close only when it exists.
    if (main_window)
        main_window->HelpClosed();
    QDialog::closeEvent(event);
    // Closing forgets the window; the next help request makes a new one.
    // Not through the delete-on-close attribute: the toolkit honours that
    // on Escape too, which only hides a window the main window still
    // remembers.
    if (event->isAccepted())
        deleteLater();
}
