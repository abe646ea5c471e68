// hello-window: the smallest program with a window. An application, one window; closing the window
// ends the program with exit code 0. A window that cannot open (no display) ends it with a message and 1.
#include <tessera/application/Application.h>
#include <tessera/gui/Window.h>
#include <tessera/object/Pointer.h>

#include <cstdio>

using namespace tessera;

int main()
{
    application::Application application;
    application.setQuitWhenLastWindowCloses(true);
    auto window = Pointer<gui::Window>::adopt(new gui::Window());
    window->setTitle("Hello, Tessera");
    window->setSize({400, 300});
    if (!window->open()) { // no display, for one
        std::fprintf(stderr, "hello-window: the window could not be opened\n");
        return 1;
    }
    application.run();
    return 0;
}
