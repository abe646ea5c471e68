#pragma once

#include <optional>
#include <string>

namespace tessera::demo {

// What the command line asks of the demonstration. Without options it runs as it always has: a 600 × 500
// window, the help overlay hidden, until the window is closed.
struct Options {
    // Seconds until the demo ends as if its window had been closed; none: until it is closed.
    std::optional<double> seconds;
    // Where the window's last frame goes as a PNG file at the end; empty: nowhere.
    std::string screenshot;
    int width = 600;
    int height = 500;
    bool helpOverlay = false;
    // --headless: render off-screen with no display server (needs --seconds or --frames: no one can close
    // a window that is not shown).
    bool headless = false;
    // --frames N: N frames, each advancing the film and the wire by one 20 ms period of film time whatever
    // the wall clock does, then the normal end; none: frames follow the clock.
    std::optional<int> frames;
    // --help: print usageText() and end.
    bool help = false;

    static constexpr int SMALLEST_SIDE = 256;
    static constexpr int LARGEST_SIDE = 4096;
    static constexpr int MOST_FRAMES = 1000000;

    // Reads the arguments after the program name. On a bad or unknown option answers false with a message
    // that names it.
    bool parse(int argc, const char* const* argv, std::string& error);

    static std::string usageText();
};

} // namespace tessera::demo
