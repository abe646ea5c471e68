#pragma once

#include "Options.h"

#include <tessera/application/Application.h>

#include <chrono>

namespace tessera::demo {

class FrameCapture;
class MainView;
class MainWindow;
class OpenGLTicker;

// Builds the window, its view and the ticker when the loop starts and tears them down when the loop ends.
// Lives on the main thread.
class SampleApplication : public application::Application {
    TESSERA_CLASS(application::Application, "SampleApplication")

public:
    SampleApplication() = default;
    // As the command line asks: the window's size, the help overlay at start, an end time (counted from
    // started), and where the view keeps its last frame (not owned; it must outlive the loop).
    SampleApplication(const Options& options, FrameCapture* capture);

    bool started() override;
    bool quitting() override;

private:
    MainWindow* window = nullptr;
    MainView* view = nullptr;
    OpenGLTicker* ticker = nullptr;
    Options options;
    FrameCapture* capture = nullptr;
};

} // namespace tessera::demo
