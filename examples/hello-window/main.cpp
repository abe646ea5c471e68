// hello-window: the smallest program with a window. An application, one window; closing the window
// ends the program with exit code 0.
#include <tessera/application/Application.h>
#include <tessera/gui/Window.h>
#include <tessera/object/Pointer.h>

using namespace tessera;

int main()
{
    application::Application application;
    application.setQuitWhenLastWindowCloses(true);
    auto window = Pointer<gui::Window>::adopt(new gui::Window());
    window->setTitle("Hello, Tessera");
    window->setSize({400, 300});
    window->open();
    application.run();
    return 0;
}
