/*
 * Starts a program as a child process with its output on pipes, and finds, photographs and steers
 * its windows over a separate X connection. DemoProcess forks the program in a folder, and
 * waitForExit stores the exit code that the destructor looks at before it kills anything. Display
 * turns a title into a window id, which the capture and input methods then take. X errors go to a
 * handler that ignores them, so failures show as zero or empty results. Environment changes must
 * be made before a DemoProcess is constructed, since the child inherits the environment at the
 * fork.
 */
#include "DemoDriver.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace e2e {

std::string demoPath()
{
    return TESSERA_DEMO_PATH;
}
std::string runFolder()
{
    return TESSERA_RUN_FOLDER;
}

// Only the exact value "headless" counts; an unset variable or another value means windows on an X
// server.
bool windowsAreHeadless()
{
    const char* setting = std::getenv("TESSERA_PLATFORM");
    return setting && std::strcmp(setting, "headless") == 0;
}

EnvironmentSetting::EnvironmentSetting(const char* name, const char* value) : name(name)
{
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. An
    // empty previous means the variable was not set, which differs from being set to an empty
    // string.
    if (const char* old = std::getenv(name))
        previous = old;
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

// Puts back the old value, or unsets the variable if there was none. Settings of the same variable
// must end in reverse order of their creation, as nested scopes do.
EnvironmentSetting::~EnvironmentSetting()
{
    if (previous)
        setenv(name.c_str(), previous->c_str(), 1);
    else
        unsetenv(name.c_str());
}

// x1 and y1 are exclusive, and the region must lie inside both shots because at() checks no
// bounds. A single pixel that differs by 30 in one channel only gives 30 / 3 = 10; an empty region
// gives 0.
double Screenshot::difference(const Screenshot& other, int x0, int y0, int x1, int y1) const
{
    double sum = 0;
    long n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            for (int c = 0; c < 3; ++c, ++n)
                sum += std::abs(int(at(x, y)[c]) - int(other.at(x, y)[c]));
    return n ? sum / n : 0;
}

// Treats all channel bytes as one series and takes the mean of the squares minus the square of the
// mean. The bytes 0 and 10 give 50 - 25 = 25, so 5. A picture of one grey gives 0, which is how
// the tests detect a uniform frame.
double Screenshot::standardDeviation() const
{
    double sum = 0, squares = 0;
    for (std::uint8_t v : rgb) {
        sum += v;
        squares += double(v) * v;
    }
    double n = double(rgb.size());
    double mean = sum / n;
    // Rounding can push the variance of a uniform picture slightly below zero, and the square root
    // would then be NaN.
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

namespace {
// Xlib's default handler ends the process on a protocol error. A window can vanish between being
// listed and being queried, so errors must leave the caller running with a zero result instead.
int ignoreErrors(::Display*, XErrorEvent*)
{
    return 0;
}
} // namespace

Display::Display() : display(XOpenDisplay(nullptr))
{
    if (!display)
        throw std::runtime_error("no X display");
    // The handler is global to the process, so it covers other X connections too.
    XSetErrorHandler(ignoreErrors);
}

Display::~Display()
{
    XCloseDisplay(display);
}

// Polls every 50 ms and looks at least once, even with a timeout of zero. Only direct children of
// the root window are compared, and the title must match completely.
std::optional<WindowId> Display::waitForWindow(const std::string& title, std::chrono::milliseconds timeout,
                                               bool viewable) const
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    do {
        ::Window root = DefaultRootWindow(display), parent, *list = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, root, &root, &parent, &list, &count)) {
            std::optional<WindowId> found;
            for (unsigned i = 0; i < count && !found; ++i) {
                char* name = nullptr;
                XWindowAttributes attributes;
                if (XFetchName(display, list[i], &name) && name) {
                    // The attributes are filled only if the query succeeds, so map_state is read
                    // after that check.
                    if (title == name && XGetWindowAttributes(display, list[i], &attributes) &&
                        (!viewable || attributes.map_state == IsViewable))
                        found = list[i];
                    XFree(name);
                }
            }
            // Xlib allocated the list, so it is freed before either way out of this pass.
            if (list)
                XFree(list);
            if (found)
                return found;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

// Translating from the root to itself leaves the point as it is, but also reports the root's child
// that contains it. No child there means no window.
std::optional<WindowId> Display::windowAt(int x, int y) const
{
    ::Window root = DefaultRootWindow(display);
    ::Window child = 0;
    int atX = 0;
    int atY = 0;
    if (!XTranslateCoordinates(display, root, root, x, y, &atX, &atY, &child) || !child)
        return std::nullopt;
    return child;
}

// For a destroyed window the query fails with an error that ignoreErrors absorbs, and the returned
// zero is the answer.
bool Display::exists(WindowId window) const
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) != 0;
}

std::pair<int, int> Display::size(WindowId window) const
{
    // Zeroed so that a failed query gives 0 x 0 rather than stray values.
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    return {attributes.width, attributes.height};
}

// The order is the server's stacking order, bottom first; a failed query gives an empty list.
std::vector<WindowId> Display::children(WindowId window) const
{
    ::Window root, parent, *list = nullptr;
    unsigned count = 0;
    std::vector<WindowId> result;
    if (XQueryTree(display, window, &root, &parent, &list, &count))
        result.assign(list, list + count);
    if (list)
        XFree(list);
    return result;
}

// Takes the bottommost child, or 0 x 0 when there is none.
std::pair<int, int> Display::childSize(WindowId parent) const
{
    auto list = children(parent);
    return list.empty() ? std::pair<int, int>{0, 0} : size(list.front());
}

Screenshot Display::capture(WindowId window) const
{
    // Waits until the server has handled the requests sent so far, so that the picture reflects
    // them.
    XSync(display, False);
    auto [width, height] = size(window);
    Screenshot shot;
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    // A failed capture returns an empty 0 x 0 shot, so callers must check the size before they
    // read pixels.
    if (!image)
        return shot;
    shot.width = width;
    shot.height = height;
    shot.rgb.resize(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Expects red, green and blue in the low 24 bits of the pixel: 0xFFD166 becomes 255,
            // 209, 102.
            unsigned long pixel = XGetPixel(image, x, y);
            std::uint8_t* out = &shot.rgb[3 * (std::size_t(y) * width + x)];
            out[0] = (pixel >> 16) & 0xFF;
            out[1] = (pixel >> 8) & 0xFF;
            out[2] = pixel & 0xFF;
        }
    XDestroyImage(image);
    return shot;
}

// What a window manager sends when the user closes a window.
void Display::sendDeleteWindow(WindowId window) const
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. The flush is needed because no reply is awaited that would send the request out.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// Returns once the request is sent, so the new size may not be in force yet.
void Display::resize(WindowId window, int width, int height) const
{
    XResizeWindow(display, window, unsigned(width), unsigned(height));
    XFlush(display);
}

// Presses at the start, moves in 20 steps and releases at the end. The window's origin is looked
// up once, before the press.
void Display::drag(WindowId window, int button, int x0, int y0, int x1, int y1) const
{
    int screenX, screenY;
    ::Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &screenX, &screenY, &child);
    auto moveTo = [&](int x, int y) {
        XTestFakeMotionEvent(display, -1, screenX + x, screenY + y, CurrentTime);
        XFlush(display);
        // The pause spreads the motion over time, so that it arrives as a series of moves.
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    };
    moveTo(x0, y0);
    XTestFakeButtonEvent(display, unsigned(button), True, CurrentTime);
    const int steps = 20;
    for (int i = 1; i <= steps; ++i)
        moveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    XTestFakeButtonEvent(display, unsigned(button), False, CurrentTime);
    XFlush(display);
}

void Display::button(WindowId window, int button, bool down, int x, int y) const
{
    int screenX, screenY;
    ::Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &screenX, &screenY, &child);
    XTestFakeMotionEvent(display, -1, screenX, screenY, CurrentTime);
    // Button 0: only the motion.
    if (button > 0)
        XTestFakeButtonEvent(display, unsigned(button), down ? True : False, CurrentTime);
    XFlush(display);
}

void Display::moveBy(int dx, int dy) const
{
    // Both axes advance together until each reaches zero: (50, -10) becomes (20, -10), (20, 0) and
    // (10, 0).
    while (dx != 0 || dy != 0) {
        int stepX = std::clamp(dx, -20, 20);
        int stepY = std::clamp(dy, -20, 20);
        XTestFakeRelativeMotionEvent(display, stepX, stepY, CurrentTime);
        XFlush(display);
        dx -= stepX;
        dy -= stepY;
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

std::pair<int, int> Display::pointer() const
{
    ::Window root, child;
    int x = 0, y = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &x, &y, &windowX, &windowY, &mask);
    return {x, y};
}

void Display::move(WindowId window, int x, int y) const
{
    XMoveWindow(display, window, x, y);
    XSync(display, False);
}

std::string Display::cursorName() const
{
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image)
        return {};
    std::string name = image->name ? image->name : "";
    XFree(image);
    return name;
}

// Only the key itself is pressed, without modifiers, so a keysym that needs Shift arrives as its
// unshifted one.
void Display::key(WindowId window, const std::string& keysym) const
{
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    // The focus change must have been handled before the key events, or they could go to another
    // window.
    XSync(display, False);
    KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym.c_str()));
    // An unknown keysym name and a keysym missing from the keyboard layout both end up as key code
    // 0.
    if (code == 0)
        throw std::runtime_error("no key for " + keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

void Display::wheel(WindowId window, int x, int y, int notches) const
{
    int screenX, screenY;
    ::Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &screenX, &screenY, &child);
    XTestFakeMotionEvent(display, -1, screenX, screenY, CurrentTime);
    // X reports a wheel notch as a press and release of button 4 or 5: 3 notches are three clicks
    // of button 4, -2 are two of button 5, and 0 only moves the pointer.
    const unsigned button = notches > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(notches); ++i) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

std::pair<int, int> Display::screenSize() const
{
    return {DisplayWidth(display, DefaultScreen(display)), DisplayHeight(display, DefaultScreen(display))};
}

DemoProcess::DemoProcess(const std::string& demoPath, const std::string& sourceFolder,
                         const std::vector<std::string>& missing, bool inPlace,
                         const std::vector<std::string>& arguments)
{
    if (inPlace) {
        runFolder = sourceFolder;
    } else {
        temporary = std::make_unique<tessera::test::TempFolder>("tessera-e2e");
        runFolder = temporary->path();
        fs::copy(sourceFolder, runFolder, fs::copy_options::recursive);
        for (const std::string& name : missing)
            fs::remove(fs::path(runFolder) / name);
    }
    int pipeFds[2], errorFds[2];
    if (pipe(pipeFds) != 0 || pipe(errorFds) != 0)
        throw std::runtime_error("pipe failed");
    // The argument array is complete before the fork, so the child allocates no memory between
    // fork and exec. The null pointer at its end is required by execv.
    std::vector<char*> argv{const_cast<char*>(demoPath.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    processId = fork();
    if (processId == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(errorFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        close(errorFds[0]);
        close(errorFds[1]);
        // The folder changes before execv, so a relative demoPath would be looked up from the run
        // folder.
        if (chdir(runFolder.c_str()) != 0)
            _exit(127);
        execv(demoPath.c_str(), argv.data());
        // Reached only if execv failed. _exit skips the parent's exit handlers and buffered
        // output, which the child holds copies of; waitForExit then reports 127.
        _exit(127);
    }
    // Without the parent's write ends, reading meets end of file once the child's side is closed.
    close(pipeFds[1]);
    close(errorFds[1]);
    outputFd = pipeFds[0];
    errorFd = errorFds[0];
}

// A missing exitCode means the child has not been reaped, so its id cannot have passed to another
// process. It is killed and reaped here, before the member that holds the temporary folder is
// destroyed.
DemoProcess::~DemoProcess()
{
    if (!exitCode && processId > 0) {
        kill(processId, SIGKILL);
        waitpid(processId, nullptr, 0);
    }
    if (outputFd >= 0)
        close(outputFd);
    if (errorFd >= 0)
        close(errorFd);
}

// Checks every 20 ms, and once even with a zero timeout. The code is kept because a child can be
// reaped only once; later calls return it at once. After a timeout the result is empty and the
// call can be repeated.
std::optional<int> DemoProcess::waitForExit(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!exitCode) {
        int status = 0;
        pid_t done = waitpid(processId, &status, WNOHANG);
        if (done == processId) {
            // A death by signal is reported as a shell does: SIGKILL, number 9, gives 137.
            exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return exitCode;
}

namespace {

// Never waits for more output: poll returns at once, and at end of file read gives 0 and ends the
// loop. The bytes are taken out of the pipe, so a second call returns only what came since.
std::string readAvailable(int fd)
{
    std::string text;
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 0) > 0) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        text.append(buffer, std::size_t(n));
    }
    return text;
}

} // namespace

std::string DemoProcess::output()
{
    return readAvailable(outputFd);
}

std::string DemoProcess::errors()
{
    return readAvailable(errorFd);
}

// Reads the VmRSS line, where atol skips the blanks and stops before the unit. Gives -1 when the
// process or the line is gone.
long DemoProcess::residentKilobytes() const
{
    std::ifstream status("/proc/" + std::to_string(processId) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

// Linux lists one entry per thread under task. If the folder cannot be opened, the loop has no
// entries and the result is 0.
int DemoProcess::threadCount() const
{
    std::error_code error;
    int n = 0;
    for (auto& entry : fs::directory_iterator("/proc/" + std::to_string(processId) + "/task", error)) {
        (void)entry;
        ++n;
    }
    return n;
}

} // namespace e2e
