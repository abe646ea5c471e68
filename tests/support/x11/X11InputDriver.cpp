// The X11 side of the input driver: XTest input on its own connection to the X server.
#include "X11Display.h"

#include "../headless/HeadlessSide.h"
#ifdef TESSERA_TEST_WAYLAND
#include "../wayland/WaylandSide.h"
#endif

#include <platform/Messages.h>
#include <platform/Window.h>
#include <platform/headless/HeadlessInput.h>
#include <platform/x11/X11Native.h>

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

#include <chrono>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// xdotool and xclip are spawned with this environment, so they reach the same display as the test.
extern char** environ;

namespace tessera::test {

using namespace platform;

// The constructor settles these fields once and every method picks its route from them. The two
// flags are not both set: a headless driver returns before it looks for Wayland, and its display
// stays null.
struct InputDriver::Native {
    ::Display* display = nullptr;
    // The windows are headless ones: every call goes to that side.
    bool headless = false;
    // The windows are on Wayland: the compositor tells where they are; XTest drives the input devices of
    // its X11 back end.
    bool wayland = false;
};

InputDriver::Native& nativeOf(const InputDriver& driver)
{
    return *driver.native;
}

::Display* x11Display(const InputDriver& driver)
{
    // Null when the windows are headless or when no X server answered. The driver keeps ownership
    // and closes the connection in its destructor.
    return nativeOf(driver).display;
}

std::string x11Property(const InputDriver& driver, HWND window, const char* name, const char* type)
{
    ::Display* display = x11Display(driver);
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so 1 << 20 asks for up to 4 MiB in one call. A longer value
    // comes back cut, with the remainder counted in left.
    if (XGetWindowProperty(display, x11::nativeWindow(window), XInternAtom(display, name, False), 0, 1 << 20, False,
                           XInternAtom(display, type, False), &actual, &format, &count, &left, &data) != Success)
        return {};
    std::string value;
    // A property that exists with another type comes back with its real format but no items, so
    // the result is still empty.
    if (data && format == 8)
        value.assign(reinterpret_cast<const char*>(data), count);
    // Xlib can hand out a buffer even when there are no items or the format is not 8, so freeing
    // it does not depend on the check above.
    if (data)
        XFree(data);
    return value;
}

namespace {

// Maps a Windows virtual key to the X keysym of the key itself, without any modifier state.
// Holding Shift or Control is a separate key() call.
KeySym keysymOf(int virtualKey)
{
    // Letters give the lower-case keysym, the unshifted one: 'C' is two after 'A' and gives XK_a +
    // 2, which is XK_c.
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return XK_a + (virtualKey - 'A');
    if (virtualKey >= '0' && virtualKey <= '9')
        return XK_0 + (virtualKey - '0');
    // Twelve keys in a row: the last accepted value is VK_F1 + 11, which gives XK_F12.
    if (virtualKey >= VK_F1 && virtualKey < VK_F1 + 12)
        return XK_F1 + (virtualKey - VK_F1);
    switch (virtualKey) {
    // The codes that name no side press the left key, here and for Control and Alt below.
    case VK_SHIFT:
    case VK_LSHIFT:
        return XK_Shift_L;
    case VK_RSHIFT:
        return XK_Shift_R;
    case VK_CONTROL:
    case VK_LCONTROL:
        return XK_Control_L;
    case VK_RCONTROL:
        return XK_Control_R;
    case VK_MENU:
    case VK_LMENU:
        return XK_Alt_L;
    case VK_RMENU:
        return XK_Alt_R;
    case VK_RETURN:
        return XK_Return;
    case VK_ESCAPE:
        return XK_Escape;
    case VK_SPACE:
        return XK_space;
    case VK_TAB:
        return XK_Tab;
    case VK_BACK:
        return XK_BackSpace;
    case VK_LEFT:
        return XK_Left;
    case VK_RIGHT:
        return XK_Right;
    case VK_UP:
        return XK_Up;
    case VK_DOWN:
        return XK_Down;
    default:
        // key() turns this into a test failure, so a key that a test needs has to be added here
        // first.
        return NoSymbol;
    }
}

} // namespace

InputDriver::InputDriver() : native(std::make_unique<Native>())
{
    // Headless is decided first, since such a driver must work with no X server at all and opens
    // no connection.
    native->headless = headless::active();
    if (native->headless) {
        platform::headless::keepFrames(true);
        return;
    }
#ifdef TESSERA_TEST_WAYLAND
    native->wayland = wayland::active();
#endif
    // This has to come before the connection is opened, because a display gets its locks at
    // opening and only when threads were announced by then.
    XInitThreads();
    // The null name takes the server from DISPLAY. A failure leaves null, which connected()
    // reports for plain X11 windows.
    native->display = XOpenDisplay(nullptr);
}

#ifdef TESSERA_TEST_WAYLAND
// Expands to a complete if with its own semicolon, so the uses stand without one. A build without
// Wayland support expands it to nothing. The uses follow the headless check and come before any
// Xlib call on the window, which is no X window there.
#define WAYLAND_SIDE(call)                                                                                             \
    if (native->wayland)                                                                                               \
        return call;
#else
#define WAYLAND_SIDE(call)
#endif

InputDriver::~InputDriver()
{
    // XCloseDisplay does not take null, which is what a headless driver or a failed opening leaves
    // here.
    if (native->display)
        XCloseDisplay(native->display);
}

bool InputDriver::connected() const
{
    // On Wayland the answer is true even without an X connection, because the compositor answers
    // for the windows. Absolute pointer moves, buttons, the wheel and keys then do nothing.
    return native->headless || native->wayland || native->display != nullptr;
}

void InputDriver::movePointer(int x, int y)
{
    if (native->headless)
        return headless::movePointer(x, y);
    if (!native->display)
        return;

    XTestFakeMotionEvent(native->display, DefaultScreen(native->display), x, y, 0);
    // Waits until the server has processed the request, so the input has been generated by the
    // time the test goes on. False keeps events already queued on this connection. The other input
    // methods end the same way.
    XSync(native->display, False);
}

void InputDriver::movePointer(HWND window, int x, int y)
{
    if (native->headless)
        return headless::movePointer(window, x, y);
#ifdef TESSERA_TEST_WAYLAND
    if (native->wayland) {
        int screenX = 0;
        int screenY = 0;
        // Without a screen point the pointer stays where it is.
        if (wayland::screenPoint(window, x, y, screenX, screenY))
            movePointer(screenX, screenY);
        return;
    }
#endif

    int screenX = 0;
    int screenY = 0;
    ::Window child = 0;
    // Turns a point of the window into one of the root window: for a window whose inside starts at
    // (100, 50), the point (10, 20) becomes (110, 70). Xlib demands the child argument, but its
    // value is not used.
    XTranslateCoordinates(native->display, x11::nativeWindow(window), DefaultRootWindow(native->display), x, y,
                          &screenX, &screenY, &child);
    movePointer(screenX, screenY);
}

void InputDriver::movePointerBy(int dx, int dy)
{
    if (native->headless)
        return;
    // The server adds the step to the pointer's present place, unlike the absolute motion in
    // movePointer.
    XTestFakeRelativeMotionEvent(native->display, dx, dy, 0);
    XSync(native->display, False);
}

void InputDriver::warpPointer(int x, int y)
{
    if (native->headless)
        return headless::movePointer(x, y);
    // Moves the pointer by a core request instead of faked device input. With None as the source
    // window the move is unconditional and the four zeros are ignored; the root as destination
    // makes x and y screen coordinates.
    XWarpPointer(native->display, None, DefaultRootWindow(native->display), 0, 0, 0, 0, x, y);
    XSync(native->display, False);
}

std::pair<int, int> InputDriver::pointerPosition()
{
    if (native->headless)
        return {-1, -1};
    ::Window root = 0;
    ::Window child = 0;
    int x = 0;
    int y = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    // Only the root coordinates are wanted; Xlib requires places for the other results too.
    XQueryPointer(native->display, DefaultRootWindow(native->display), &root, &child, &x, &y, &windowX, &windowY,
                  &mask);
    return {x, y};
}

// An empty answer means that the feature can be tested; any other text is the reason to skip. The
// other methods of this kind follow the same convention.
std::string InputDriver::pointerHoldUnavailable() const
{
    if (native->headless)
        return "headless windows have no pointer to confine or lock";
    if (native->wayland)
        return "the Wayland back end holds no pointer (its table has no pointer-constraints entry)";
    return {};
}

std::string InputDriver::lockedPlacesUnavailable() const
{
    // Both features are missing under the same conditions, so one answer serves for both.
    return pointerHoldUnavailable();
}

void InputDriver::button(unsigned button, bool down)
{
    if (native->headless)
        return headless::button(button, down);
    if (!native->display)
        return;

    XTestFakeButtonEvent(native->display, button, down, 0);
    XSync(native->display, False);
}

void InputDriver::wheel(int notches)
{
    if (native->headless)
        return headless::wheel(notches);
    if (!native->display)
        return;

    // X reports the wheel as buttons 4 (away from the user) and 5 (towards).
    const unsigned button = notches > 0 ? 4 : 5;
    // A notch is one press and release: wheel(-3) sends three pairs of button 5. Zero sends
    // nothing, although button is 5 then as well. A single XSync after the loop covers all of
    // them.
    for (int i = 0; i < (notches > 0 ? notches : -notches); ++i) {
        XTestFakeButtonEvent(native->display, button, True, 0);
        XTestFakeButtonEvent(native->display, button, False, 0);
    }
    XSync(native->display, False);
}

void InputDriver::key(int virtualKey, bool down)
{
    if (native->headless)
        return headless::key(virtualKey, down);
    if (!native->display)
        return;

    KeySym keysym = keysymOf(virtualKey);
    if (keysym == NoSymbol) {
        // A non-fatal failure: the test is marked as failed but runs on, with no key sent.
        ADD_FAILURE() << "the input driver has no key for virtual key " << virtualKey;
        return;
    }
    // XTest takes keycodes, so the keysym is looked up in the server's current keyboard map. The
    // lookup yields the key alone, not the modifiers that the symbol may need.
    XTestFakeKeyEvent(native->display, XKeysymToKeycode(native->display, keysym), down, 0);
    XSync(native->display, False);
}

// Text goes through xdotool instead of key(), whose table has no keys for punctuation or letters
// outside ASCII. The call returns after xdotool has ended.
void InputDriver::type(const std::string& utf8)
{
    if (native->headless)
        return headless::type(utf8);

    std::vector<char*> arguments;
    // The delay is in milliseconds between keystrokes. The "--" ends the options, so a text that
    // begins with a dash is typed and not parsed.
    std::string program = "xdotool", command = "type", delay = "--delay", milliseconds = "20", end = "--";
    std::string text = utf8;
    // The argument list wants writable char pointers into storage that outlives the spawn, hence
    // the named strings and the copy of the const text.
    for (std::string* argument : {&program, &command, &delay, &milliseconds, &end, &text})
        arguments.push_back(argument->data());
    arguments.push_back(nullptr);
    pid_t child = 0;
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for
    // fatal failures.
    ASSERT_EQ(posix_spawnp(&child, "xdotool", nullptr, nullptr, arguments.data(), environ), 0) << "no xdotool";
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "xdotool type failed: " << status;
}

namespace {

// Runs xclip with the arguments, feeding it the input; what it wrote (when `output` is given) and whether
// it ran. Without `output` its standard output and error go nowhere: a copy of it that stays to
// serve the clipboard keeps none of the test's streams open.
bool runXclip(std::vector<std::string> arguments, const std::string& input, std::string* output)
{
    int toChild[2];
    int fromChild[2];
    // Close-on-exec: the child has only the ends it is given as its standard streams.
    if (pipe2(toChild, O_CLOEXEC) != 0)
        return false;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate at descriptor 0 does not inherit close-on-exec, so it survives in xclip while
    // the original ends close.
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    // With output wanted, only standard output is redirected, so xclip's error messages still
    // appear among the test's own.
    if (output) {
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    arguments.insert(arguments.begin(), "xclip");
    std::vector<char*> pointers;
    for (std::string& argument : arguments)
        pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    pid_t child = 0;
    bool started = posix_spawnp(&child, "xclip", &actions, nullptr, pointers.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    // The child's ends must be closed here too. While this process held the writing end of
    // fromChild, the reading loop below would never meet the end of the data.
    close(toChild[0]);
    close(fromChild[1]);
    // The input first (xclip reads it all before it serves), then what it writes until it closes it.
    std::size_t written = 0;
    // A pipe may take less than offered, so the loop goes on from what was accepted and gives up
    // on an error.
    while (started && written < input.size()) {
        ssize_t n = write(toChild[1], input.data() + written, input.size() - written);
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    // Closing is what tells xclip that its input is complete. It must come before the reading:
    // otherwise xclip would wait for more input while this side waits for its output.
    close(toChild[1]);
    char buffer[65536];
    // Without output the child holds no writing end of this pipe, so the first read meets the end
    // at once.
    for (ssize_t n; started && (n = read(fromChild[0], buffer, sizeof buffer)) > 0;)
        if (output)
            output->append(buffer, static_cast<std::size_t>(n));
    close(fromChild[0]);
    int status = 0;
    // Collects the process that was started. When xclip serves a selection, that process ends
    // after leaving its copy in the background, so this does not wait for the copy.
    if (started)
        waitpid(child, &status, 0);
    // Tells only that xclip was started. Its exit status is not part of the answer: a clipboard
    // that holds no text gives true with an empty output.
    return started;
}

} // namespace

bool InputDriver::readClipboardOutside(std::string& text)
{
    if (native->headless)
        return false;
    // runXclip appends, so old contents must go first. The headless answer above leaves the text
    // as it was.
    text.clear();
    return runXclip({"-o", "-selection", "clipboard"}, "", &text);
}

bool InputDriver::writeClipboardOutside(const std::string& text)
{
    if (native->headless)
        return false;
    // It leaves a copy of itself serving the text, which ends when another program takes the clipboard.
    return runXclip({"-i", "-selection", "clipboard"}, text, nullptr);
}

std::string InputDriver::clipboardTextFromOutside(const std::string& text) const
{
    return text;
}

// Polls up to 400 times with 25 ms between, about ten seconds, because the window is mapped over
// another connection at its own pace. IsViewable also requires that all its ancestors are mapped.
bool InputDriver::waitViewable(HWND window)
{
    if (native->headless)
        return headless::waitViewable(window);
    WAYLAND_SIDE(wayland::waitViewable(window))

    for (int i = 0; i < 400; ++i) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(native->display, x11::nativeWindow(window), &attributes) &&
            attributes.map_state == IsViewable)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// Waits for the window first, since the server answers a focus request for a window that is not
// viewable with an error. Returns false when it does not become viewable in time.
bool InputDriver::focus(HWND window)
{
    if (native->headless)
        return headless::focus(window);
    WAYLAND_SIDE(wayland::focus(native->display, window))

    if (!waitViewable(window))
        return false;
    // NOTE: without a window manager the focus follows nothing: it has to be given.
    XSetInputFocus(native->display, x11::nativeWindow(window), RevertToPointerRoot, CurrentTime);
    XSync(native->display, False);
    return true;
}

void InputDriver::releaseFocus()
{
    if (native->headless)
        return headless::releaseFocus();

    // With PointerRoot the keys go to whichever window lies under the pointer, so no window keeps
    // the focus for itself.
    XSetInputFocus(native->display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(native->display, False);
}

void InputDriver::requestClose(HWND window)
{
    if (native->headless)
        return headless::requestClose(window);
    // The void() expression turns the macro's return into a plain one: on Wayland the request does
    // nothing.
    WAYLAND_SIDE(void())

    XEvent event{};
    // Builds the message by which a window manager asks a window to close, so the program can
    // still decline; the window is not destroyed from here.
    event.xclient.type = ClientMessage;
    event.xclient.window = x11::nativeWindow(window);
    event.xclient.message_type = XInternAtom(native->display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(native->display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask sends the event to the client that created the window, whatever events
    // it has selected.
    XSendEvent(native->display, event.xclient.window, False, NoEventMask, &event);
    XSync(native->display, False);
}

void InputDriver::resize(HWND window, int width, int height)
{
    if (native->headless)
        return headless::resize(window, width, height);
    WAYLAND_SIDE(void())

    XResizeWindow(native->display, x11::nativeWindow(window), unsigned(width), unsigned(height));
    // The server has handled the request after this, but the window's own program learns the new
    // size from an event that it may read later.
    XSync(native->display, False);
}

InputDriver::Geometry InputDriver::geometry(HWND window)
{
    if (native->headless)
        return headless::geometry(window);
    WAYLAND_SIDE(wayland::geometry(window))

    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(native->display, x11::nativeWindow(window), &attributes))
        return {};
    // The place is relative to the parent window, so it is a screen position only while the window
    // is a direct child of the root.
    return {attributes.x, attributes.y, attributes.width, attributes.height};
}

std::string InputDriver::title(HWND window)
{
    if (native->headless)
        return headless::title(window);
    WAYLAND_SIDE(wayland::title(window))

    return x11Property(*this, window, "_NET_WM_NAME", "UTF8_STRING");
}

InputDriver::SizeLimits InputDriver::sizeLimits(HWND window)
{
    if (native->headless)
        return headless::sizeLimits(window);
    WAYLAND_SIDE(SizeLimits{})

    XSizeHints hints{};
    long supplied = 0;
    // False means that the window carries no such hints. The flags that say which limits were set
    // are not consulted.
    if (!XGetWMNormalHints(native->display, x11::nativeWindow(window), &hints, &supplied))
        return {};
    return {hints.min_width, hints.min_height, hints.max_width, hints.max_height};
}

// As `xprop _NET_WM_ICON` reads it: width, height, then the pixels, for each image.
InputDriver::Picture InputDriver::icon(HWND window)
{
    if (native->headless)
        return headless::icon(window);
    WAYLAND_SIDE(Picture{})

    Atom property = XInternAtom(native->display, "_NET_WM_ICON", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(native->display, x11::nativeWindow(window), property, 0, 1 << 20, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) != Success ||
        !data)
        return {};
    Picture picture;
    // Xlib delivers items of format 32 as longs, even where a long has 64 bits, so the data must
    // not be read as 32-bit integers.
    const long* values = reinterpret_cast<const long*>(data);
    if (format == 32 && count >= 2) {
        unsigned long width = static_cast<unsigned long>(values[0]);
        unsigned long height = static_cast<unsigned long>(values[1]);
        // A 16 by 16 icon needs 2 + 256 = 258 items. With fewer, the picture stays empty instead
        // of reading past the data. Only the first image of the property is read.
        if (count >= 2 + width * height) {
            picture.width = int(width);
            picture.height = int(height);
            for (unsigned long i = 0; i < width * height; ++i)
                picture.pixels.push_back(static_cast<std::uint32_t>(values[2 + i]));
        }
    }
    XFree(data);
    return picture;
}

// What XFixes says the server shows at the pointer: the cursor's name and its premultiplied pixels, given
// back straight.
InputDriver::Cursor InputDriver::cursor(HWND window)
{
    if (native->headless)
        return headless::cursor(window);
    WAYLAND_SIDE(Cursor{})

    struct Named {
        const char* name;
        int id;
    };
    // The left column holds names from X's cursor font. A cursor without a name, or with another
    // one, matches none of them.
    static constexpr Named names[] = {
        {"left_ptr", IDC_ARROW},
        {"xterm", IDC_IBEAM},
        {"watch", IDC_WAIT},
        {"crosshair", IDC_CROSS},
        {"bottom_right_corner", IDC_SIZENWSE},
        {"bottom_left_corner", IDC_SIZENESW},
        {"sb_h_double_arrow", IDC_SIZEWE},
        {"sb_v_double_arrow", IDC_SIZENS},
        {"fleur", IDC_SIZEALL},
        {"crossed_circle", IDC_NO},
        {"hand2", IDC_HAND},
    };
    // The server tells what is shown at the pointer, whichever window that is, so a test has to
    // move the pointer over its window first.
    XFixesCursorImage* image = XFixesGetCursorImage(native->display);
    if (!image)
        return {};
    Cursor cursor;
    Picture& picture = cursor.picture;
    picture.width = image->width;
    picture.height = image->height;
    picture.hotX = image->xhot;
    picture.hotY = image->yhot;
    bool blank = true;
    for (int i = 0; i < image->width * image->height; ++i) {
        auto pixel = static_cast<std::uint32_t>(image->pixels[i]);
        std::uint32_t alpha = pixel >> 24;
        // Undoes the premultiplication, with half of alpha added for rounding: alpha 128 and
        // channel 64 give (16320 + 64) / 128 = 128. Fully transparent pixels give 0, which also
        // avoids the division by zero.
        auto unscale = [alpha](std::uint32_t channel) { return alpha ? (channel * 255 + alpha / 2) / alpha : 0; };
        picture.pixels.push_back(alpha << 24 | unscale((pixel >> 16) & 0xFF) << 16 | unscale((pixel >> 8) & 0xFF) << 8 |
                                 unscale(pixel & 0xFF));
        blank = blank && alpha == 0;
    }
    // The name is part of the image's memory, so it is copied before XFree.
    std::string name = image->name ? image->name : "";
    XFree(image);
    // A cursor with no visible pixel counts as hidden, marked by -1. A known name found below
    // would replace the mark.
    if (blank)
        cursor.stock = -1;
    for (const Named& known : names)
        if (name == known.name)
            cursor.stock = known.id;
    return cursor;
}

std::string InputDriver::glChildPixelsUnreadable() const
{
    if (native->wayland)
        return "the test's compositor renders nothing a client can read back";
    return {};
}

std::string InputDriver::desktopRequestsUnavailable() const
{
    WAYLAND_SIDE(wayland::desktopRequestsUnavailable())
    return {};
}

// The X server repeats a held key, and so does the headless back end's keyboard.
std::string InputDriver::keyRepeatUnavailable() const
{
    return {};
}

unsigned long InputDriver::pixel(HWND window, int x, int y)
{
    if (native->headless)
        return headless::pixel(window, x, y);
    WAYLAND_SIDE(~0ul)

    XImage* image = XGetImage(native->display, x11::nativeWindow(window), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return ~0ul;
    // The bits above the three colour bytes may hold alpha or padding and are dropped, so
    // comparisons see the colour only.
    unsigned long value = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return value;
}

} // namespace tessera::test
