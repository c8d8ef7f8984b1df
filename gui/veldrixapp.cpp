#include "veldrixapp.h"

#include <QMessageBox>
#include <QStyle>
#include <QStyleFactory>

#include "dialogs.h"
#include "terror.h"
#include "veldrix.h"
#include "windowplace.h"

TVeldrixApp::TVeldrixApp(int& argc, char** argv)
    : QApplication(argc, argv), arg_count(argc), arg_vector(argv), previous_seam(nullptr),
      escaped(nullptr), running(false)
{
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Windows")))
        setStyle(style);
    // The windows answer the data core's questions from now on.
    previous_seam = set_window_seam(&seam);
}

TVeldrixApp::~TVeldrixApp()
{
    set_window_seam(previous_seam);
}

void TVeldrixApp::SetMainWidget(QWidget* widget)
{
    main_widget = widget;
}

bool TVeldrixApp::notify(QObject* receiver, QEvent* event)
{
    try {
        const bool done = QApplication::notify(receiver, event);
        if (running && event->type() == QEvent::Close && main_widget && receiver == main_widget &&
            event->isAccepted())
            exit(0);
        return done;
    } catch (...) {
        if (!escaped)
            escaped = std::current_exception();
        // The run ends: a command waiting in a box must not go on, and no
        // later question may be answered "no" without being seen. Every
        // running loop ends; before the program's own loop runs there is
        // none to end, and ending one then would keep the error box's loop
        // from running.
        seam.StopBoxes(true);
        if (running)
            exit(1);
        return false;
    }
}

void TVeldrixApp::RethrowEscaped()
{
    if (escaped) {
        std::exception_ptr e = escaped;
        escaped = nullptr;
        seam.StopBoxes(false);
        std::rethrow_exception(e);
    }
}

int TVeldrixApp::Run()
{
    RethrowEscaped();
    running = true;
    const int result = exec();
    running = false;
    RethrowEscaped();
    return result;
}

QString help_style_sheet()
{
    return QStringLiteral("head { display: none; }\n"
                          "dl { display: block; }\n"
                          "dt { display: block; }\n");
}

void create_main_window(TVeldrixApp& app)
{
    main_window = new TVeldrix();
    app.SetMainWidget(main_window);
    place_on_screen(main_window);
    main_window->show();
}

namespace {

// The entry point's last word: context, ": ", message.
void show_fatal_box(const char* caption, const TError& e)
{
    gstring text = e.context;
    text += ": ";
    text += e.message;
    QMessageBox::critical(nullptr, QString::fromLatin1(caption), to_qstring(text));
}

} // namespace

int run_guarded(TVeldrixApp& app, const std::function<void()>& start)
{
    // A failure must not look like success to whatever started the program:
    // after an error box the result is 1.
    try {
        try {
            start();
            return app.Run();
        } catch (const RunEnding&) {
            // A command stopped because an exception escaped before the
            // event loop ran: that exception ends the run.
            app.RethrowEscaped();
            throw;
        }
    } catch (TFatalError& e) {
        show_fatal_box("VELDRIX fatal error", e);
        return 1;
    } catch (TError& e) {
        show_fatal_box("VELDRIX error", e);
        return 1;
    } catch (...) {
        return -1;
    }
}
