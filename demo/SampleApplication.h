#pragma once

#include <tessera/application/Application.h>

namespace tessera::demo {

class MainView;
class MainWindow;
class OpenGLTicker;

// Builds the window, its view and the ticker when the loop starts and tears them down when the loop ends.
// Lives on the main thread.
class SampleApplication : public application::Application {
    TESSERA_CLASS(application::Application, "SampleApplication")

public:
    bool started() override;
    bool quitting() override;

private:
    MainWindow* window = nullptr;
    MainView* view = nullptr;
    OpenGLTicker* ticker = nullptr;
};

} // namespace tessera::demo
