#pragma once

// Drives the real demonstration program from outside, as a user and a window manager would: starts it in
// a run folder, finds its window, takes screenshots, moves the mouse with XTest, closes the window.

#include "support/TempFolder.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct _XDisplay;

namespace e2e {

// An X window id; the X headers stay in the driver's source (their macros clash with the test framework).
using WindowId = unsigned long;

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb; // 3 bytes per pixel, rows top to bottom

    const std::uint8_t* at(int x, int y) const { return &rgb[3 * (std::size_t(y) * width + x)]; }
    // Mean absolute difference per channel over a region, against another shot of the same size.
    double difference(const Screenshot& other, int x0, int y0, int x1, int y1) const;
    double standardDeviation() const;
};

class Display {
public:
    Display();
    ~Display();
    _XDisplay* get() const { return display; }

    // Top-level window whose name is title, waited for up to timeout; with viewable false, as soon as it
    // exists (the demo shows it only once its scene is built).
    std::optional<WindowId> waitForWindow(const std::string& title, std::chrono::milliseconds timeout,
                                          bool viewable = true) const;
    // The top-level window at a point of the screen, if one is there.
    std::optional<WindowId> windowAt(int x, int y) const;
    bool exists(WindowId window) const;
    // Client area size of the window.
    std::pair<int, int> size(WindowId window) const;
    std::vector<WindowId> children(WindowId window) const;
    std::pair<int, int> childSize(WindowId parent) const;
    Screenshot capture(WindowId window) const;
    void sendDeleteWindow(WindowId window) const;
    void resize(WindowId window, int width, int height) const;
    // A drag with an XTest button (1 left, 2 middle, 3 right) from one point of the window to another.
    void drag(WindowId window, int button, int x0, int y0, int x1, int y1) const;
    // Moves the pointer to a point of the window and presses or releases an XTest button there (button 0:
    // only moves).
    void button(WindowId window, int button, bool down, int x, int y) const;
    // Moves the pointer by a distance with XTest's relative motion, as a mouse does, in steps of at most
    // 20 pixels.
    void moveBy(int dx, int dy) const;
    // Where the pointer is on the screen.
    std::pair<int, int> pointer() const;
    // Moves a top-level window on the screen, as a window manager would.
    void move(WindowId window, int x, int y) const;
    // The name of the cursor the X server shows now (XFixes), empty for an unnamed one.
    std::string cursorName() const;
    // Gives the window the keyboard focus and presses and releases the key of an X keysym name ("q",
    // "Escape", "space", "F1").
    void key(WindowId window, const std::string& keysym) const;
    // Wheel notches over a point of the window: positive away from the user (button 4), negative towards.
    void wheel(WindowId window, int x, int y, int notches) const;
    // The size of the X screen.
    std::pair<int, int> screenSize() const;

private:
    _XDisplay* display;
};

class DemoProcess {
public:
    // Copies runFolder into a fresh temporary folder, removes the files named in missing, starts the demo
    // there with the arguments. With inPlace the demo runs in runFolder itself.
    DemoProcess(const std::string& demoPath, const std::string& runFolder, const std::vector<std::string>& missing = {},
                bool inPlace = false, const std::vector<std::string>& arguments = {});
    ~DemoProcess();

    int pid() const { return processId; }
    // Exit code (0..255) if the process ended within timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);
    std::string output(); // all of standard output so far (the process must have ended)
    std::string errors(); // all of standard error so far (the process must have ended)
    long residentKilobytes() const;
    int threadCount() const;
    const std::string& folder() const { return runFolder; }

private:
    int processId = -1;
    int outputFd = -1;
    int errorFd = -1;
    std::string runFolder;
    std::optional<int> exitCode;
    // The copy of the run folder the demo runs in, unless it runs in place.
    std::unique_ptr<tessera::test::TempFolder> temporary;
};

std::string demoPath();
std::string runFolder();

// Whether the windows of the programs started here are headless ones (TESSERA_PLATFORM=headless in the
// environment): then nothing can drive them through X, and a test that does skips with this reason.
bool windowsAreHeadless();
constexpr const char* NEEDS_X = "drives the program's window through an X server, and the windows are headless "
                                "here (TESSERA_PLATFORM=headless)";

// Sets (or, given null, unsets) an environment variable for the processes started while it lives.
class EnvironmentSetting {
public:
    EnvironmentSetting(const char* name, const char* value);
    ~EnvironmentSetting();
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    std::string name;
    std::optional<std::string> previous;
};

} // namespace e2e
