#include "SampleApplication.h"

#include "MainView.h"
#include "MainWindow.h"
#include "OpenGLTicker.h"

#include <tessera/gui/View.h>

namespace tessera::demo {

namespace {
constexpr std::int32_t framePeriod = 20;
}

SampleApplication::SampleApplication(const Options& options, FrameCapture* capture) : options(options), capture(capture)
{
}

bool SampleApplication::started()
{
    const auto startedAt = OpenGLTicker::Clock::now();
    const gui::Size size{float(options.width), float(options.height)};
    window = new MainWindow(size);
    view = new MainView({0.0f, 0.0f, size.width, size.height});
    view->setResizeFlags(gui::FOLLOW_LEFT | gui::FOLLOW_RIGHT | gui::FOLLOW_TOP | gui::FOLLOW_BOTTOM);
    view->setHelpShown(options.helpOverlay);
    view->setFrameCapture(capture);
    if (options.frames)
        view->setFrameLimit(*options.frames);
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
    if (options.seconds)
        ticker->setEndTime(startedAt + std::chrono::duration_cast<OpenGLTicker::Clock::duration>(
                                           std::chrono::duration<double>(*options.seconds)));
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
