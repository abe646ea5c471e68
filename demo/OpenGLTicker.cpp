#include "OpenGLTicker.h"

#include "MainView.h"

#include <platform/Window.h>

namespace tessera::demo {

bool OpenGLTicker::tick()
{
    if (!view->getWindow())
        return false;
    platform::invalidateRect(view->getHandle(), nullptr, true);
    return true;
}

} // namespace tessera::demo
