#pragma once

#include <tessera/object/Pointer.h>
#include <tessera/types/String.h>

#include <chrono>
#include <exception>
#include <future>
#include <optional>
#include <string>
#include <vector>

namespace tessera::freetype {
class Font;
}
namespace tessera::graphics3d {
class Canvas;
}

namespace tessera::demo {

// Text over the scene: the help (keys and buttons, the frame rate, the film's size and steps per frame)
// when asked for, and at start a one-line hint that fades away. The glyphs come from a font of the font
// factory (the run folder's font), drawn with the framework's canvas.
//
// Made, drawn and destroyed on the view's thread; the GL resources are made at the first draw, with the
// render context current, and freed by the destructor, which must run with that context still current.
class HelpOverlay {
public:
    using Clock = std::chrono::steady_clock;

    struct Status {
        bool helpShown = false;
        bool paused = false;
    };

    static constexpr float FONT_SIZE = 15.0f;
    // The hint shows for a while, then fades.
    static constexpr double HINT_SECONDS = 4.0;
    static constexpr double HINT_FADE_SECONDS = 1.5;

    // family: the family to ask the font factory for.
    explicit HelpOverlay(const String& family);
    ~HelpOverlay();
    HelpOverlay(const HelpOverlay&) = delete;
    HelpOverlay& operator=(const HelpOverlay&) = delete;

    // Starts building the overlay's font on a thread of its own, so that the first draw finds it built.
    void preload();

    // Counts a frame drawn at that time, for the frame rate.
    void countFrame(Clock::time_point when);
    // Frames counted in the second before the last one counted.
    int getFrameRate() const { return int(frameCount); }

    // Draws over the frame of width × height pixels as the status asks, the hint as of the frame's time
    // (the clock's, or film time where frames are counted). Leaves the projection and the model-view
    // matrix as they were.
    void draw(int width, int height, const Status& status, Clock::time_point when = Clock::now());

    // The hint's opacity so many seconds after start: 1, then falling to 0.
    static float hintOpacity(double seconds);
    // The help's two columns (keys, what they do) and the status lines below them.
    static std::vector<std::pair<std::string, std::string>> keyLines();
    std::vector<std::string> statusLines(const Status& status) const;

    // Whether the font could be made; without it nothing is drawn.
    bool hasFont() const { return font != nullptr; }

private:
    bool prepare();
    float lineHeight() const;
    float textWidth(const std::string& text) const;
    void drawPanel(float x, float y, float width, float height, float opacity);
    void drawHelp(const Status& status);
    void drawHint(int height, float opacity);

    String family;
    std::optional<Clock::time_point> start;
    // The times of the last second's frames, oldest at frameHead, in storage that only grows: a deque would
    // allocate and free a block every few dozen frames, for ever.
    std::vector<Clock::time_point> frameTimes;
    std::size_t frameHead = 0;
    std::size_t frameCount = 0;
    bool prepared = false;

    freetype::Font* font = nullptr;
    // The font being built by preload: the font, or null when none could be made.
    std::future<freetype::Font*> pending;
    Pointer<graphics3d::Canvas> canvas;
};

} // namespace tessera::demo
