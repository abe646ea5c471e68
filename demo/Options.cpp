/*
 * Turns the command line into the fields of Options, one argument at a time. The helpers read a
 * whole text or refuse it, while parse checks the ranges and stores a value only once it has
 * passed. The first bad argument stops the parse with a message in error; fields set by earlier
 * arguments keep their new values. When an option is repeated, the last one wins.
 */
#include "Options.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace tessera::demo {

namespace {

// The longest run the demo accepts: a week, far beyond any use, and well inside what the clock can count.
constexpr double LONGEST_RUN = 7.0 * 24 * 3600;

bool readInteger(std::string_view text, int& value)
{
    const char* end = text.data() + text.size();
    auto [stop, failure] = std::from_chars(text.data(), end, value);
    // Both tests are needed: from_chars stops quietly at the first foreign character, so "600px"
    // reads as 600 with stop short of end. A minus sign is accepted here, so callers must check
    // the range.
    return failure == std::errc() && stop == end;
}

bool readSeconds(const std::string& text, double& value)
{
    // from_chars for doubles is not in every standard library yet; strtod reads the same forms here.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
        return false;
    // The filter above leaves only digits and dots, which shuts out the signs, exponents,
    // hexadecimal, "inf" and "nan" that strtod would take. What remains can still fail: "1.2.3"
    // stops at the second dot, "." converts nothing, and a very long row of digits overflows to
    // infinity.
    char* stop = nullptr;
    value = std::strtod(text.c_str(), &stop);
    return stop == text.c_str() + text.size() && std::isfinite(value);
}

bool readSize(std::string_view text, int& width, int& height)
{
    // Splits at the first x, so "800x600" gives 800 and 600, while "800x600x2" fails because
    // "600x2" is not a whole number. On failure width may already have been written.
    std::size_t cross = text.find('x');
    return cross != std::string_view::npos && readInteger(text.substr(0, cross), width) &&
           readInteger(text.substr(cross + 1), height);
}

} // namespace

bool Options::parse(int argc, const char* const* argv, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        std::string name = argument;
        std::optional<std::string> value;
        // Both "--size 800x600" and "--size=800x600".
        if (std::size_t equals = argument.find('='); argument.rfind("--", 0) == 0 && equals != std::string::npos) {
            // Only the first equals sign separates, so "--screenshot=a=b.png" names the file
            // "a=b.png".
            name = argument.substr(0, equals);
            value = argument.substr(equals + 1);
        }
        const bool takesValue = name == "--seconds" || name == "--screenshot" || name == "--size" || name == "--frames";
        if (!takesValue && value) {
            error = "option " + name + " takes no value";
            return false;
        }
        if (takesValue && !value) {
            if (i + 1 >= argc) {
                error = "option " + name + " needs a value";
                return false;
            }
            // Moves i past the value, so that the loop does not read it as an option of its own.
            value = argv[++i];
        }
        if (name == "--help") {
            help = true;
        } else if (name == "--help-overlay") {
            helpOverlay = true;
        } else if (name == "--headless") {
            headless = true;
        } else if (name == "--frames") {
            char* end = nullptr;
            long n = std::strtol(value->c_str(), &end, 10);
            // Empty text needs its own test, since there *end is already the terminator. "12abc"
            // fails on *end, and a number too large for long is clamped by strtol to its limit,
            // which is above MOST_FRAMES. The range check also makes the cast to int below
            // lossless.
            if (value->empty() || *end || n < 1 || n > MOST_FRAMES) {
                error = "--frames wants a whole number of frames from 1 to " + std::to_string(MOST_FRAMES) +
                        ", not \"" + *value + "\"";
                return false;
            }
            frames = int(n);
        } else if (name == "--seconds") {
            double n = 0;
            // Zero is refused as well, and the upper limit is 604800 seconds.
            if (!readSeconds(*value, n) || n <= 0 || n > LONGEST_RUN) {
                error = "--seconds wants a number of seconds above 0, not \"" + *value + "\"";
                return false;
            }
            seconds = n;
        } else if (name == "--screenshot") {
            if (value->empty()) {
                error = "--screenshot wants a file name";
                return false;
            }
            screenshot = *value;
        } else if (name == "--size") {
            // Read into locals, so a refused size such as "800x100" leaves width and height as
            // they were.
            int w = 0, h = 0;
            if (!readSize(*value, w, h) || w < SMALLEST_SIDE || h < SMALLEST_SIDE || w > LARGEST_SIDE ||
                h > LARGEST_SIDE) {
                error = "--size wants WIDTHxHEIGHT, each from " + std::to_string(SMALLEST_SIDE) + " to " +
                        std::to_string(LARGEST_SIDE) + ", not \"" + *value + "\"";
                return false;
            }
            width = w;
            height = h;
        } else {
            error = "unknown option \"" + argument + "\"";
            return false;
        }
    }
    // Checked after the loop because the options may come in either order: "--headless --frames
    // 10" and "--frames 10 --headless" both pass.
    if (headless && !seconds && !frames) {
        error = "--headless wants --seconds or --frames: no one can close a window that is not shown";
        return false;
    }
    return true;
}

std::string Options::usageText()
{
    // The size limits and the default size are written out here by hand, so a change to
    // SMALLEST_SIDE, LARGEST_SIDE, width or height must be repeated in this text.
    return "Usage: tessera-demo [options]\n"
           "A soap film in a moving wire loop over the sky. Run it in its run folder, which holds data/, the two\n"
           "shaders and a font.\n"
           "\n"
           "  --seconds N        end after N seconds, as if the window had been closed\n"
           "  --screenshot FILE  save the window's last frame as a PNG file at the end\n"
           "  --frames N         draw N frames, each 20 ms of film time later than the last, then end\n"
           "  --headless         render off-screen, with no display (needs --seconds or --frames)\n"
           "  --size WxH         open the window W x H pixels (each 256 to 4096; 600x500 without it)\n"
           "  --help-overlay     start with the help overlay shown\n"
           "  --help             show this text and end\n"
           "\n"
           "Mouse: left drag turns, middle drag moves, right drag or the wheel brings nearer or pushes away.\n"
           "Keys: Esc or q quits, Space pauses, w shows the wire loop, h or F1 the help, r resets the camera,\n"
           "f toggles full screen.\n"
           "\n"
           "Exit codes: 1 once the window has closed (the normal end, also after --seconds), 2 for a bad option,\n"
           "3 when the screenshot could not be written, 255 after an error (its message on standard output).\n";
}

} // namespace tessera::demo
