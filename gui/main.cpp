// The program: the application object, the main window, the event loop.
#include "veldrixapp.h"

int main(int argc, char** argv)
{
    int result;
    {
        TVeldrixApp app(argc, argv);
        result = run_guarded(app, [&app] { create_main_window(app); });
    }
    return result;
}
