#include "commandrunner.h"

#include "dialogs.h"
#include "terror.h"

bool run_command(QWidget* window, const std::function<void()>& command)
{
    // The box of the error belongs to the same window as the boxes the
    // command raised, so the scope spans the catch as well.
    ParentScope scope(window);
    try {
        command();
        return true;
    } catch (TError& e) {
        message_box(window, e.context, e.message, 0);
    }
    return false;
}
