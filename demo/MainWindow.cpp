#include "MainWindow.h"

#include <tessera/application/Application.h>
#include <tessera/application/Handler.h>
#include <tessera/graphics/TranslatorPNG.h>
#include <tessera/gui/View.h>
#include <tessera/io/SystemFile.h>
#include <tessera/object/Exception.h>
#include <tessera/object/Pointer.h>

namespace tessera::demo {

MainWindow::MainWindow() : MainWindow(gui::Size{600.0f, 500.0f})
{
}

MainWindow::MainWindow(const gui::Size& size)
{
    setTitle("Tessera");
    setSize(size);
    minimumSize = {256.0f, 256.0f};
    setIconFromFile(ICON_FILE);
}

// The icon only decorates the window: without its file (or with a broken one) the desktop's stock icon
// shows, and the demo runs as before.
bool MainWindow::setIconFromFile(const char* path)
{
    try {
        auto file = Pointer<io::SystemFile>::adopt(
            io::SystemFile::open(path, io::SystemFile::READ | io::SystemFile::SHARE_READ | io::SystemFile::REGULAR));
        graphics::TranslatorPNG translator;
        auto image = Pointer<graphics::Image>::adopt(translator.read(file->getInputStream(), -1));
        return image && setIcon(*image);
    } catch (const Exception&) {
        return false;
    }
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
