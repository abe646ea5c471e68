#pragma once

#include <tessera/system/Ticker.h>

#include <chrono>
#include <optional>

namespace tessera::demo {

class MainView;

// Invalidates the demo view's window once per period from the ticker thread; the paint then happens on
// the window's own thread. Touches nothing else of the view. With an end time it also asks the
// application to quit once that time has passed, as closing the window does.
class OpenGLTicker : public system::Ticker {
    TESSERA_CLASS(system::Ticker, "OpenGLTicker")

public:
    using Clock = std::chrono::steady_clock;

    explicit OpenGLTicker(MainView* view) : view(view) {}
    // A subclass stops its ticker itself, so that no tick runs into a half-destroyed object.
    ~OpenGLTicker() override { stop(); }

    bool tick() override;

    // Before start: the ticks after this time end the program.
    void setEndTime(Clock::time_point time) { endTime = time; }

private:
    MainView* view; // not counted: the application holds the view for longer than the ticker runs
    std::optional<Clock::time_point> endTime;
    bool quitPosted = false;
};

} // namespace tessera::demo
