/*
 * Shows either the key help or a fading one-line hint over a frame, and keeps the frame times
 * behind the displayed rate. The font comes from a background task if preload was called,
 * otherwise from the first draw that has something to show; draw takes the result once and keeps
 * it until destruction. Each drawing measures its text, lays a translucent panel and writes the
 * lines on top, all between the canvas's begin and end. The rate shown is as fresh as the last
 * countFrame call.
 */
#include "HelpOverlay.h"

#include "Wire.h"

#include <tessera/freetype/Descriptor.h>
#include <tessera/freetype/Font.h>
#include <tessera/freetype/FontFactory.h>
#include <tessera/graphics3d/Canvas.h>
#include <tessera/object/Exception.h>

#include <algorithm>
#include <cmath>

namespace tessera::demo {

namespace {

constexpr float MARGIN = 12.0f;
constexpr float PADDING = 10.0f;
constexpr float COLUMN_GAP = 18.0f;
constexpr float PANEL_OPACITY = 0.62f;
constexpr float KEY_COLOUR[3] = {1.0f, 0.82f, 0.4f};
constexpr float TEXT_COLOUR[3] = {0.97f, 0.97f, 0.92f};
constexpr float PANEL_COLOUR[3] = {0.03f, 0.04f, 0.07f};
// The Unicode character map's encoding id, so that codes 128-255 are Latin-1.
constexpr std::int32_t UNICODE_ENCODING = 1;
constexpr const char* HINT = "h: help";

graphics3d::Canvas::Colour colour(const float rgb[3], float opacity)
{
    return {rgb[0], rgb[1], rgb[2], opacity};
}

} // namespace

HelpOverlay::HelpOverlay(const String& family) : family(family)
{
}

HelpOverlay::~HelpOverlay()
{
    // Still valid only when preload ran and no draw took the font. get waits for the task, and the
    // font it hands over is released here because nothing else holds it.
    if (pending.valid()) {
        try {
            if (freetype::Font* built = pending.get())
                built->release();
        } catch (...) {
            // Nothing was built, so nothing is to be given back.
        }
    }
    if (font)
        font->release();
}

namespace {

freetype::Font* buildFont(const String& family)
{
    // Runs on the preload thread or on the drawing thread, so it works from its argument alone and
    // touches no member.
    try {
        freetype::FontFactory factory;
        freetype::Descriptor descriptor(family, HelpOverlay::FONT_SIZE, HelpOverlay::FONT_SIZE);
        descriptor.encoding = UNICODE_ENCODING;
        return factory.createFont(descriptor);
    } catch (const Exception&) {
        // The camera control has loaded a font from the same folder already; should that one be gone since,
        // the demo runs on without text rather than end.
        return nullptr;
    }
}

} // namespace

void HelpOverlay::preload()
{
    // Does nothing once a build is under way or its result was taken. The async policy forces a
    // thread; a deferred task would do the work inside the first draw instead.
    if (!prepared && !pending.valid())
        pending = std::async(std::launch::async, buildFont, family);
}

void HelpOverlay::countFrame(Clock::time_point when)
{
    // Drops frames a full second old or older. With frames 20 ms apart, the one at 1000 ms drops
    // the one at 0 ms and the count settles at 50.
    while (frameCount > 0 && when - frameTimes[frameHead] >= std::chrono::seconds(1)) {
        frameHead = (frameHead + 1) % frameTimes.size();
        --frameCount;
    }
    // Runs before the modulo below, which would divide by zero on the empty vector. The copy
    // unrolls the ring so that the oldest frame lands at index 0.
    if (frameCount == frameTimes.size()) {
        std::vector<Clock::time_point> grown(frameTimes.empty() ? 64 : 2 * frameTimes.size());
        for (std::size_t i = 0; i < frameCount; ++i)
            grown[i] = frameTimes[(frameHead + i) % frameTimes.size()];
        frameTimes.swap(grown);
        frameHead = 0;
    }
    // The slot after the newest, wrapping round: with 64 slots, head 62 and 4 frames kept, it is
    // slot 2.
    frameTimes[(frameHead + frameCount) % frameTimes.size()] = when;
    ++frameCount;
}

float HelpOverlay::hintOpacity(double seconds)
{
    if (seconds <= HINT_SECONDS)
        return 1.0f;
    // At 4.75 seconds this gives 1 - 0.75 / 1.5 = 0.5; from 5.5 seconds on, max holds it at 0.
    return float(std::max(0.0, 1.0 - (seconds - HINT_SECONDS) / HINT_FADE_SECONDS));
}

std::vector<std::pair<std::string, std::string>> HelpOverlay::keyLines()
{
    return {
        {"Left drag", "turn the scene"},
        {"Middle drag", "move it sideways"},
        {"Right drag, wheel", "nearer or farther"},
        {"Space", "pause or go on"},
        {"w", "show or hide the wire loop"},
        {"h, F1", "show or hide this help"},
        {"r", "reset the camera"},
        {"f", "full screen"},
        {"Esc, q", "quit"},
    };
}

std::vector<std::string> HelpOverlay::statusLines(const Status& status) const
{
    const std::string side = std::to_string(FILM_SIDE);
    std::vector<std::string> lines = {
        std::to_string(getFrameRate()) + " frames in the last second",
        "Film " + side + " \u00D7 " + side + " weights, " + std::to_string(STEPS_PER_FRAME) + " steps per frame",
    };
    if (status.paused)
        lines.push_back("Paused");
    return lines;
}

bool HelpOverlay::prepare()
{
    // Set before the attempt, so a font that cannot be made is not tried again at every frame.
    prepared = true;
    // get blocks until the task is done and leaves pending invalid, so the destructor releases the
    // font through one member only.
    font = pending.valid() ? pending.get() : buildFont(family);
    if (!font)
        return false;
    canvas = Pointer<graphics3d::Canvas>::adopt(new graphics3d::Canvas());
    return true;
}

float HelpOverlay::lineHeight() const
{
    return std::ceil(FONT_SIZE * 1.35f);
}

float HelpOverlay::textWidth(const std::string& text) const
{
    return graphics3d::Canvas::textWidth(*font, text.c_str());
}

void HelpOverlay::drawPanel(float x, float y, float width, float height, float opacity)
{
    canvas->fillRectangle(x, y, width, height, colour(PANEL_COLOUR, PANEL_OPACITY * opacity));
}

void HelpOverlay::drawHelp(const Status& status)
{
    const auto lines = keyLines();
    const auto notes = statusLines(status);
    float keyWidth = 0.0f, lineWidth = 0.0f;
    for (const auto& [key, what] : lines)
        keyWidth = std::max(keyWidth, textWidth(key));
    // Needs the final keyWidth, hence a second pass: the descriptions all start at the same
    // column, right of the widest key.
    for (const auto& [key, what] : lines)
        lineWidth = std::max(lineWidth, keyWidth + COLUMN_GAP + textWidth(what));
    for (const std::string& note : notes)
        lineWidth = std::max(lineWidth, textWidth(note));

    const float step = lineHeight();
    const float left = MARGIN + PADDING;
    // The extra half step is the gap between keys and status lines. Nine keys and two notes at a
    // step of 21 give 22 + 21 * 11.5 = 263.5. The y advances below must add up to the same height.
    const float bottom = MARGIN + PADDING + step * (float(lines.size() + notes.size()) + 0.5f);
    drawPanel(MARGIN, MARGIN, lineWidth + 2 * PADDING, bottom - MARGIN + PADDING * 0.5f, 1.0f);
    float y = MARGIN + PADDING;
    for (const auto& [key, what] : lines) {
        canvas->text(font, key.c_str(), left, y, colour(KEY_COLOUR, 1.0f));
        canvas->text(font, what.c_str(), left + keyWidth + COLUMN_GAP, y, colour(TEXT_COLOUR, 1.0f));
        y += step;
    }
    y += step * 0.5f;
    for (const std::string& note : notes) {
        canvas->text(font, note.c_str(), left, y, colour(TEXT_COLOUR, 1.0f));
        y += step;
    }
}

void HelpOverlay::drawHint(int height, float opacity)
{
    const float boxHeight = FONT_SIZE + 2 * PADDING * 0.6f;
    // Anchors the box to the bottom edge: at height 500 the box is 27 high and starts at 461.
    const float top = float(height) - MARGIN - boxHeight;
    drawPanel(MARGIN, top, textWidth(HINT) + 2 * PADDING, boxHeight, opacity);
    canvas->text(font, HINT, MARGIN + PADDING, top + PADDING * 0.6f, colour(TEXT_COLOUR, opacity));
}

void HelpOverlay::draw(int width, int height, const Status& status, Clock::time_point when)
{
    // The hint's time counts from the first frame, which a slow start-up may hold back.
    if (!start)
        start = when;
    const double seconds = std::chrono::duration<double>(when - *start).count();
    const float hint = status.helpShown ? 0.0f : hintOpacity(seconds);
    // Leaves before prepare, so a frame with nothing to show never waits for the font.
    if ((!status.helpShown && hint <= 0.0f) || width <= 0 || height <= 0)
        return;
    if (!prepared)
        prepare();
    if (!font)
        return;
    // When begin refuses, nothing is drawn and end is not called.
    if (!canvas->begin(width, height))
        return;
    if (status.helpShown)
        drawHelp(status);
    else
        drawHint(height, hint);
    canvas->end();
}

} // namespace tessera::demo
