#pragma once

#include <tessera/system/Ticker.h>

namespace tessera::demo {

class MainView;

// Invalidates the demo view's window once per period from the ticker thread; the paint then happens on
// the window's own thread. Touches nothing else of the view.
class OpenGLTicker : public system::Ticker {
    TESSERA_CLASS(system::Ticker, "OpenGLTicker")

public:
    explicit OpenGLTicker(MainView* view) : view(view) {}
    // A subclass stops its ticker itself, so that no tick runs into a half-destroyed object.
    ~OpenGLTicker() override { stop(); }

    bool tick() override;

private:
    MainView* view; // not counted: the application holds the view for longer than the ticker runs
};

} // namespace tessera::demo
