// The help browser: HTML pages with Back, Forward and Close.
#ifndef VELDRIX_GUI_HELPWIN_H
#define VELDRIX_GUI_HELPWIN_H

#include <QDialog>

class QTextBrowser;
class QCloseEvent;

class HelpWin : public QDialog
{
    Q_OBJECT

public:
    explicit HelpWin(const char* page);
    ~HelpWin() override;

    // A path may end in "#" and an anchor; the browser then scrolls to it.
    void SetPage(const char* path);

    QTextBrowser* Browser() const { return browser; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QTextBrowser* browser;
};

#endif
