#include "OpenGLTicker.h"

#include "MainView.h"

#include <tessera/application/Application.h>
#include <tessera/application/Handler.h>

#include <platform/Window.h>

namespace tessera::demo {

bool OpenGLTicker::tick()
{
    // The end does not wait for a frame: a hidden window paints nothing but must still end on time.
    if (endTime && !quitPosted && Clock::now() >= *endTime) {
        quitPosted = true;
        application::post(application::Application::getApplication(), application::APPLICATION_QUIT);
    }
    if (!view->getWindow())
        return false;
    platform::invalidateRect(view->getHandle(), nullptr, true);
    return true;
}

} // namespace tessera::demo
