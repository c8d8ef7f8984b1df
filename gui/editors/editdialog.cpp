/*
 * Builds the common frame of the record editors: the constructor creates the two record menus, the
 * tool bar and the status bar. Every action created here or by AddMenu hands its command to
 * RunCommand, which passes it to run_command together with this window. Commands reach an editor's
 * overrides because the menu lambdas call the virtual slots and the tool entries call through
 * member pointers, and both dispatch virtually. FitToLayout needs the tool bar that CreateMenus
 * makes, so it is only usable after construction.
 */
#include "editdialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "commandrunner.h"
#include "resources.h"
#include "veldrix.h"
#include "windowplace.h"

namespace {

// The tool bar: picture, text, object name, command, the style's picture
// when the file is missing; text null for a separator.
struct ToolEntry
{
    // The picture's file name, handed to resource_icon together with the fallback.
    const char* picture;
    const char* text;
    const char* object_name;
    // A pointer to a virtual member, so calling it through this reaches the editor's override.
    void (EditDialog::*command)();
    QStyle::StandardPixmap fallback;
};

const ToolEntry TOOL_ENTRIES[] = {
    {"bmp/fileopen.png", "Show", "show", &EditDialog::CmShow, QStyle::SP_DialogOpenButton},
    {"bmp/reccalc.png", "Calculate", "calculate", &EditDialog::CmCalc, QStyle::SP_BrowserReload},
    {"bmp/filesave.png", "Save", "save", &EditDialog::CmSave, QStyle::SP_DialogSaveButton},
    {nullptr, nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
    {"bmp/arrow_left2.png", "Previous", "previous", &EditDialog::CmPrev, QStyle::SP_ArrowLeft},
    {"bmp/arrow_right2.png", "Next", "next", &EditDialog::CmNext, QStyle::SP_ArrowRight},
    {nullptr, nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
    {"bmp/help.png", "Help", "help", &EditDialog::CmHelpGeneral, QStyle::SP_DialogHelpButton},
    {nullptr, nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
    {"bmp/iconclose.png", "Erase calculated", "erase", &EditDialog::CmErase,
     QStyle::SP_DialogDiscardButton},
};

} // namespace

// toolbar stays null until CreateMenus creates it.
EditDialog::EditDialog(QWidget* parent) : QMainWindow(parent, Qt::Window), toolbar(nullptr)
{
    CreateMenus();
    // statusBar() creates the bar on its first call, so FitToLayout always has a bar height to
    // count.
    statusBar()->show();
}

EditDialog::~EditDialog() = default;

void EditDialog::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
}

bool EditDialog::RunCommand(const std::function<void()>& command)
{
    return run_command(this, command);
}

QMenu* EditDialog::AddMenu(const char* title, const std::vector<EditMenuEntry>& entries)
{
    QMenu* menu = menuBar()->addMenu(QString::fromLatin1(title));
    for (const EditMenuEntry& e : entries) {
        if (!e.text) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(QString::fromLatin1(e.text));
        if (!e.key.isEmpty())
            action->setShortcut(e.key);
        // Copied into the lambda because entries may be a temporary table that is gone by the time
        // the action fires.
        const std::function<void()> command = e.command;
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    }
    return menu;
}

void EditDialog::CreateMenus()
{
    // Cleared first so the frame's two menus come first and AddMenu appends after them.
    menuBar()->clear();
    // Virtual calls: each entry reaches the editor's override.
    AddMenu("&Record", {
                           {"&Show", QKeySequence(Qt::Key_F6), [this] { CmShow(); }},
                           {"&Create", {}, [this] { CmNew(); }},
                           {nullptr, {}, {}},
                           {"&Next", {}, [this] { CmNext(); }},
                           {"&Previous", {}, [this] { CmPrev(); }},
                           {nullptr, {}, {}},
                           {"S&ave", {}, [this] { CmSave(); }},
                           {"&Delete", {}, [this] { CmDelete(); }},
                           {nullptr, {}, {}},
                           {"C&lose", QKeySequence(Qt::CTRL | Qt::Key_F4), [this] { CloseWin(); }},
                       });
    AddMenu("Record &List", {
                                {"&Delete List", {}, [this] { CmDeleteList(); }},
                                {nullptr, {}, {}},
                                {"&Units", {}, [this] { CmUnit(); }},
                            });

    // Parented to the window, which deletes it.
    toolbar = new QToolBar(QStringLiteral("mtoolbar"), this);
    toolbar->setObjectName(QStringLiteral("mtoolbar"));
    addToolBar(Qt::TopToolBarArea, toolbar);
    for (const ToolEntry& t : TOOL_ENTRIES) {
        if (!t.text) {
            toolbar->addSeparator();
            continue;
        }
        QAction* action = toolbar->addAction(resource_icon(t.picture, t.fallback),
                                             QString::fromLatin1(t.text));
        // The name goes on the action and on its tool button, so either is
        // found by name.
        action->setObjectName(QString::fromLatin1(t.object_name));
        toolbar->widgetForAction(action)->setObjectName(QString::fromLatin1(t.object_name));
        action->setToolTip(QString::fromLatin1(t.text));
        // Captured by value; the outer lambda wraps the member call in RunCommand, as a menu entry
        // does.
        const auto command = t.command;
        connect(action, &QAction::triggered, this,
                [this, command] { RunCommand([this, command] { (this->*command)(); }); });
    }
}

void EditDialog::FitToLayout(int width, int height)
{
    // Example: a layout of 810 by 275 with bars of 25, 30 and 20 pixels fixes the window at 810 by
    // 350.
    const int bars = menuBar()->sizeHint().height() + toolbar->sizeHint().height()
                     + statusBar()->sizeHint().height();
    // A fixed size, so the user cannot resize the window away from its layout.
    setFixedSize(width, height + bars);
    // Grown while shown (another layout), it may reach past the screen.
    if (isVisible())
        place_on_screen(this);
}

void EditDialog::CloseWin()
{
    close();
}

void EditDialog::CmUnit()
{
    // Without a main window the command does nothing.
    if (main_window)
        main_window->CmSetUnits(this);
}

void EditDialog::CmHelpGeneral()
{
    if (main_window)
        main_window->ShowHelp("veldrix.html");
}
