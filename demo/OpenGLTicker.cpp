#include "OpenGLTicker.h"

#include "MainView.h"

#include <tessera/application/Application.h>
#include <tessera/application/Handler.h>

namespace tessera::demo {

bool OpenGLTicker::tick()
{
    // The end does not wait for a frame: a hidden window paints nothing but must still end on time.
    if (endTime && !quitPosted && Clock::now() >= *endTime) {
        // The post fails while the application loop has not begun (a slow start): the next tick tries again.
        quitPosted = application::post(application::Application::getApplication(), application::APPLICATION_QUIT);
    }
    if (!view->getWindow())
        return false;
    view->invalidate();
    return true;
}

} // namespace tessera::demo
