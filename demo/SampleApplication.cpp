#include "SampleApplication.h"

#include "MainView.h"
#include "MainWindow.h"
#include "OpenGLTicker.h"

#include <tessera/gui/View.h>

namespace tessera::demo {

namespace {
constexpr std::int32_t framePeriod = 20;
}

bool SampleApplication::started()
{
    window = new MainWindow();
    view = new MainView({0.0f, 0.0f, 600.0f, 500.0f});
    view->setResizeFlags(gui::FOLLOW_LEFT | gui::FOLLOW_RIGHT | gui::FOLLOW_TOP | gui::FOLLOW_BOTTOM);
    window->addView(view);
    // Without its window (no display, for one) there is nothing to show: the application does not start.
    if (!window->open()) {
        window->release();
        window = nullptr;
        view->release();
        view = nullptr;
        return false;
    }
    ticker = new OpenGLTicker(view);
    ticker->setPeriod(framePeriod);
    ticker->start();
    return true;
}

// The ticker stops before the window closes, so no tick invalidates a destroyed window.
bool SampleApplication::quitting()
{
    ticker->stop();
    window->close();
    ticker->release();
    ticker = nullptr;
    window->release();
    window = nullptr;
    view->release();
    view = nullptr;
    return true;
}

} // namespace tessera::demo
