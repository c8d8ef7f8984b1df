// The one way a window runs a command.
//
// Every menu entry, tool button and key of a window goes through
// run_command: the window becomes the parent of every box and question the
// data core raises while the command runs, and a TError that ends the
// command is shown in an information box over the window, captioned with
// the error's context. Windows thus need no catch blocks of their own.
#ifndef VELDRIX_GUI_COMMANDRUNNER_H
#define VELDRIX_GUI_COMMANDRUNNER_H

#include <functional>

class QWidget;

// Runs command with window as the parent of the boxes it raises. Returns
// true when the command ended without a TError; false after the error was
// shown.
bool run_command(QWidget* window, const std::function<void()>& command);

#endif
