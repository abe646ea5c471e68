#include "MainWindow.h"

#include <tessera/application/Application.h>
#include <tessera/application/Handler.h>
#include <tessera/gui/View.h>

namespace tessera::demo {

MainWindow::MainWindow() : MainWindow(gui::Size{600.0f, 500.0f})
{
}

MainWindow::MainWindow(const gui::Size& size)
{
    setTitle("Tessera");
    setSize(size);
    minimumSize = {256.0f, 256.0f};
}

// Without an application loop to end (none runs, or it has ended) the request is not dropped: the window
// closes itself, as any window does.
bool MainWindow::closeRequested()
{
    if (application::post(application::Application::getApplication(), application::APPLICATION_QUIT))
        return true;
    return Window::closeRequested();
}

} // namespace tessera::demo
