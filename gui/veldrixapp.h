// The application object and the run of the program.
#ifndef VELDRIX_GUI_VELDRIXAPP_H
#define VELDRIX_GUI_VELDRIXAPP_H

#include <exception>
#include <functional>

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QString>

#include "guiseam.h"

class TVeldrixApp : public QApplication
{
public:
    TVeldrixApp(int& argc, char** argv);
    ~TVeldrixApp() override;

    // Closing this widget ends the event loop, whatever other windows are
    // still open.
    void SetMainWidget(QWidget* widget);
    QWidget* MainWidget() const { return main_widget; }

    // An exception must not unwind through the toolkit's event loop: one
    // that escapes an event handler ends every running loop, stops every
    // box of the seam (a command waiting in one goes no further) and is
    // kept here until the loop has returned.
    bool notify(QObject* receiver, QEvent* event) override;
    bool HasEscaped() const { return bool(escaped); }
    // Throws the kept exception, if any, and forgets it.
    void RethrowEscaped();

    // Runs the event loop; ends it when the main widget closes.
    int Run();

private:
    int arg_count;
    char** arg_vector;
    GuiSeam seam;
    TWindowSeam* previous_seam;
    QPointer<QWidget> main_widget;
    std::exception_ptr escaped;
    bool running;
};

// The default style sheet of the help browser's documents. The toolkit's
// HTML reader itself keeps the head out of view, lays out "dl" and "dt" as
// blocks and starts a sibling when "p" or "li" opens inside an open one;
// the sheet restates those rules for the documents.
QString help_style_sheet();

// Creates the main window, makes it the main widget and shows it.
void create_main_window(TVeldrixApp& app);

// The run of the entry point after the application object exists: start()
// (create_main_window for the program), then the event loop. An error that
// ends the run is shown in a critical box and gives the result 1; any other
// exception gives -1 without a box.
int run_guarded(TVeldrixApp& app, const std::function<void()>& start);

#endif
