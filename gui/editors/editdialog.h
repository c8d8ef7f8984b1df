// The frame of the record editors (master species, element, and product
// species, mineral and gas): a top-level main window with the "&Record"
// and "Record &List" menus, the tool bar "mtoolbar" and a status bar, and
// the record commands that an editor overrides.
//
// An editor derives from EditDialog, adds its own menus with AddMenu,
// creates its EditWindow and makes it the central widget, and sets its
// caption. Every menu entry, tool button and key of the frame and of the
// menus added with AddMenu runs through run_command (commandrunner.h): the
// editor is the parent of every box the data core raises meanwhile, and a
// TError that escapes a command is shown in an information box captioned
// with its context. Overrides may therefore simply throw. Commands called
// directly (from another command, or from a test) run without that wrapper.
#ifndef VELDRIX_GUI_EDITDIALOG_H
#define VELDRIX_GUI_EDITDIALOG_H

#include <functional>
#include <vector>

#include <QKeySequence>
#include <QMainWindow>

class QAction;
class QCloseEvent;
class QMenu;
class QToolBar;

// One entry of a menu table: text null for a separator; key 0 for none.
struct EditMenuEntry
{
    const char* text;
    QKeySequence key;
    std::function<void()> command;
};

class EditDialog : public QMainWindow
{
    Q_OBJECT

public:
    // A window of its own although it has a parent (the main window).
    explicit EditDialog(QWidget* parent);
    ~EditDialog() override;

    // The data objects call it when the editor must show its current
    // record again; each editor shows it.
    virtual void RefreshRecord() {}

    // Adds a menu after the frame's two (or after those added before),
    // built from a table; every command runs through run_command.
    QMenu* AddMenu(const char* title, const std::vector<EditMenuEntry>& entries);
    // Runs one command as a menu entry would.
    bool RunCommand(const std::function<void()>& command);

    // Fixes the window's size to a central widget of size width x height
    // plus the menu bar, tool bar and status bar, so nothing is hidden. The
    // edit window calls it after every layout.
    void FitToLayout(int width, int height);

    QToolBar* ToolBar() const { return toolbar; }

protected:
    // Hides the window; an editor's override may first ask about unsaved
    // changes (and ignore the event to stay open).
    void closeEvent(QCloseEvent* event) override;

public Q_SLOTS:
    // Hides the window (closeEvent runs first).
    void CloseWin();
    // The record commands; empty in the frame.
    virtual void CmDeleteList() {}
    virtual void CmSave() {}
    virtual void CmDelete() {}
    virtual void CmShow() {}
    virtual void CmNew() {}
    virtual void CmCalc() {}
    virtual void CmCheck() {}
    virtual void CmErase() {}
    virtual void CmNext() {}
    virtual void CmPrev() {}
    // The units dialog over this editor; then every open editor shows its
    // emptied record.
    void CmUnit();
    // The general help page "veldrix.html".
    void CmHelpGeneral();

private:
    QToolBar* toolbar;

    void CreateMenus();
};

#endif
