/*
 * Plays the part of a display server inside the process: one Screen holds the windows' stacking
 * order, the pointer, the keys and the focus. The input functions, such as movePointer, key and
 * focus, change that state under the Screen's lock, choose a target window and queue an Event on
 * the connection of the window's thread. That thread is woken, and its drain turns the queued
 * events into windowing::input calls and window changes. Locks are taken in the order Screen, then
 * event queue, and handlers run with neither held. The remaining functions let a caller inspect
 * the result: placement, icon, cursor, limits and pixels.
 */
#include "HeadlessInput.h"
#include "HeadlessSurface.h"

#include "../windowing/WindowingConnection.h"

#include <platform/Utf8.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace tessera::platform::headless {

namespace {

using windowing::PointerState;
using windowing::WindowPointer;
using windowing::WindowState;

// Serves as the size of the screen, the area of its one monitor and the base of the pointer's
// first position.
constexpr POINT screenExtent{1024, 768};

// What the devices and the desktop did, addressed to one window, as a display server would send it.
struct Event {
    enum Type { KEY, CHARACTER, BUTTON, WHEEL, MOTION, LEAVE, FOCUS, CLOSE, RESIZE } type;
    std::uintptr_t window = 0;
    // Client coordinates for BUTTON and MOTION, screen coordinates for WHEEL, the new width and
    // height for RESIZE; 0 for the other types.
    int x = 0;
    int y = 0;
    // The virtual key for KEY, the button number for BUTTON, 1 or -1 for a notch of WHEEL.
    int code = 0;
    // The code point for CHARACTER, or what a KEY press types; -1 for none.
    int character = -1;
    // For FOCUS, true means gained and false means lost.
    bool down = false;
    // For KEY and BUTTON sent by key() and button(), the state from before the change, so a press
    // does not yet show itself here.
    PointerState before{};
};

// One thread's connection: the events queued for its windows, read by its drain.
class Connection : public windowing::Connection {
public:
    Connection() : windowing::Connection(windowing::headlessBackend(), currentThreadId(), -1)
    {
        // Key codes are the virtual keys themselves, the modifiers told left from right.
        for (unsigned int code = 1; code < 256; ++code)
            keyMap.set(code, int(code));
    }

    // Called from whichever thread produces the input. The event is queued before the wake, so the
    // woken owner finds it, and the lock is released first, so the owner does not run into it.
    void push(const Event& event)
    {
        {
            std::lock_guard guard(eventLock);
            events.push_back(event);
        }
        wakeThread(owner());
    }

    // Swaps the whole queue out, so the events are handled without the lock and other threads can
    // go on pushing. What arrives meanwhile waits for the next take.
    std::deque<Event> take()
    {
        std::deque<Event> taken;
        std::lock_guard guard(eventLock);
        taken.swap(events);
        return taken;
    }

private:
    std::mutex eventLock;
    std::deque<Event> events;
};

// Valid because connect() makes each connection of this back end as this class.
Connection& headlessOf(windowing::Connection& connection)
{
    return static_cast<Connection&>(connection);
}

// The screen's keyboard is a US PC keyboard: the set-1 scan code (0x100 for an extended key) of each of its
// keys; 0 for none.
unsigned int scanCodeOf(int virtualKey)
{
    // A letter's place in the string is its scan code less 0x10, and the zeros stand for the keys
    // between the letter rows. Q is at 0 and gives 0x10, A at 14 gives 0x1E, Z at 28 gives 0x2C.
    static constexpr char rows[] = "QWERTYUIOP\0\0\0\0ASDFGHJKL\0\0\0\0\0ZXCVBNM";
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        for (unsigned int i = 0; i < sizeof rows - 1; ++i)
            if (rows[i] == virtualKey)
                return 0x10 + i;
    }
    // 1 to 9 run from 0x02 to 0x0A. The 0 key follows 9 on the keyboard, not before 1, so it has
    // its own case below.
    if (virtualKey >= '1' && virtualKey <= '9')
        return 0x02 + unsigned(virtualKey - '1');
    // F1 to F10 are consecutive, 0x3B to 0x44; later function keys fall through to 0.
    if (virtualKey >= VK_F1 && virtualKey <= VK_F1 + 9)
        return 0x3B + unsigned(virtualKey - VK_F1);
    switch (virtualKey) {
    case '0':
        return 0x0B;
    case VK_ESCAPE:
        return 0x01;
    case VK_BACK:
        return 0x0E;
    case VK_TAB:
        return 0x0F;
    case VK_RETURN:
        return 0x1C;
    case VK_LCONTROL:
        return 0x1D;
    case VK_LSHIFT:
        return 0x2A;
    case VK_RSHIFT:
        return 0x36;
    case VK_LMENU:
        return 0x38;
    case VK_SPACE:
        return 0x39;
    case VK_RCONTROL:
        return 0x11D;
    case VK_RMENU:
        return 0x138;
    case VK_UP:
        return 0x148;
    case VK_LEFT:
        return 0x14B;
    case VK_RIGHT:
        return 0x14D;
    case VK_DOWN:
        return 0x150;
    default:
        return 0;
    }
}

// The character a key gives with the Shift and Control keys as they are; -1 for none.
int characterOf(int virtualKey, WPARAM held)
{
    // Control is tested before Shift, so Ctrl+C gives 3 with or without Shift. A digit with Shift
    // gives -1, as its symbol is not worked out here; character() can send one directly.
    bool shifted = held & MK_SHIFT;
    if (virtualKey >= 'A' && virtualKey <= 'Z' && (held & MK_CONTROL))
        return virtualKey - 'A' + 1;
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return shifted ? virtualKey : virtualKey - 'A' + 'a';
    if (virtualKey >= '0' && virtualKey <= '9' && !shifted)
        return virtualKey;
    switch (virtualKey) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_TAB:
        return '\t';
    case VK_BACK:
        return '\b';
    case VK_ESCAPE:
        return 0x1B;
    default:
        return -1;
    }
}

// The windows of the screen in stacking order (the latest on top) and the devices' state.
struct Entry {
    std::uintptr_t id = 0;
    // 0 for a top-level window, which is also the value windowAt starts its descent from.
    std::uintptr_t parent = 0;
    // Weak, so that being listed keeps neither the connection nor the window alive; users lock the
    // pointer and cope with null.
    std::weak_ptr<windowing::Connection> connection;
    std::weak_ptr<WindowState> window;
    // The window's own state only; viewable() takes the parents into account.
    bool mapped = false;
};

// The lock guards all of this state. Apart from repeat(), the methods do not take it but expect
// the caller to hold it, and it is not recursive, so a method must not call the input functions
// outside.
struct Screen {
    std::mutex lock;
    std::vector<Entry> entries;
    POINT pointer{screenExtent.x - 1, screenExtent.y - 1};
    WPARAM buttons = 0;
    // One bit for each of the 256 virtual keys.
    std::array<std::uint8_t, 32> keys{};
    // The top-level window with the focus, 0 for none.
    std::uintptr_t focus = 0;
    // The window last found under the pointer, which is sent LEAVE when the pointer goes
    // elsewhere.
    std::uintptr_t under = 0;
    // The window in which the first button went down; it gets the pointer's events until the last
    // button is up.
    std::uintptr_t grab = 0;

    // The key held last repeats as a keyboard's does: after a delay, at a steady rate, until it goes up or
    // another key goes down.
    static constexpr auto repeatDelay = std::chrono::milliseconds(660);
    static constexpr auto repeatInterval = std::chrono::milliseconds(40);
    // The virtual key that repeats, 0 for none.
    int repeating = 0;
    // Grows with every accepted key change, down or up, so the repeater also notices a key that
    // went up and down again between two of its looks.
    std::uint64_t pressCount = 0;
    std::condition_variable repeatChanged;
    bool repeaterStarted = false;

    // Runs under the lock, so the exchange lets just one call start the thread. The thread then
    // waits in repeat() until the caller releases the lock.
    void startRepeater()
    {
        if (std::exchange(repeaterStarted, true))
            return;
        std::thread([this] { repeat(); }).detach();
    }

    // Waits for a key to repeat, then sends it until pressCount moves. A key held from time 0
    // repeats at 660, 700 and 740 ms. Any key change ends the inner loop; if a key is still to
    // repeat, as after another key's release, the long delay begins anew.
    void repeat()
    {
        std::unique_lock guard(lock);
        for (;;) {
            repeatChanged.wait(guard, [&] { return repeating != 0; });
            const std::uint64_t press = pressCount;
            auto due = std::chrono::steady_clock::now() + repeatDelay;
            // False means the time ran out with no key change, so a repeat is due. The wait gives
            // up the lock, and the state and target are read afresh after it: repeats follow the
            // focus.
            while (repeatChanged.wait_until(guard, due, [&] { return pressCount != press; }) == false) {
                PointerState now = state();
                if (std::uintptr_t target = keyTarget())
                    send(Event{Event::KEY, target, 0, 0, repeating, characterOf(repeating, now.mouseKeys), true, now});
                // Counted from the last due time rather than from now, so late wake-ups do not add
                // up.
                due += repeatInterval;
            }
        }
    }

    // Deliberately never deleted: the detached repeater goes on using it while the process exits.
    static Screen& instance()
    {
        static Screen* screen = new Screen;
        return *screen;
    }

    // The pointer is into the vector, so it holds only until entries are added or removed, and
    // only under the lock.
    Entry* find(std::uintptr_t id)
    {
        for (Entry& entry : entries) {
            if (entry.id == id)
                return &entry;
        }
        return nullptr;
    }

    // True when the window and its listed ancestors are all mapped. An id of 0 or one not listed
    // gives false.
    bool viewable(std::uintptr_t id)
    {
        for (Entry* entry = find(id); entry; entry = entry->parent ? find(entry->parent) : nullptr) {
            if (!entry->mapped)
                return false;
        }
        return id != 0 && find(id);
    }

    // Climbs to the entry without a parent; 0 if the id or one of its ancestors is not listed.
    std::uintptr_t topLevelOf(std::uintptr_t id)
    {
        Entry* entry = find(id);
        while (entry && entry->parent)
            entry = find(entry->parent);
        return entry ? entry->id : 0;
    }

    // The window's client origin on the screen.
    POINT originOf(const Entry& entry)
    {
        WindowPointer window = entry.window.lock();
        return window ? windowing::clientOrigin(*window) : POINT{};
    }

    // The right and bottom edges are outside: an origin of 100 with a width of 50 holds 100 to
    // 149. The geometry is asked of the window each time, so a move needs no update of the entry.
    bool contains(const Entry& entry, POINT point)
    {
        WindowPointer window = entry.window.lock();
        if (!window)
            return false;
        POINT origin = windowing::clientOrigin(*window);
        windowing::Geometry geometry = window->currentGeometry();
        return point.x >= origin.x && point.y >= origin.y && point.x < origin.x + geometry.width &&
               point.y < origin.y + geometry.height;
    }

    // The deepest shown window under the point, the topmost of siblings first.
    std::uintptr_t windowAt(POINT point)
    {
        // Each pass goes one level down. With top-level window 1 and its child 2 under the point,
        // the first pass finds 1, the second 2, and the third finds no child and ends. Going
        // backwards through the entries meets the topmost sibling first.
        std::uintptr_t found = 0;
        for (bool descended = true; descended;) {
            descended = false;
            for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
                if (entry->parent == found && entry->mapped && viewable(entry->id) && contains(*entry, point)) {
                    found = entry->id;
                    descended = true;
                    break;
                }
            }
        }
        return found;
    }

    // Key 160 (VK_LSHIFT) is bit 0 of byte 20.
    bool isDown(int virtualKey) const { return (keys[virtualKey / 8] >> (virtualKey % 8)) & 1; }

    // The modifiers are derived from the key bits of either side, so releasing one Shift while the
    // other is held keeps MK_SHIFT.
    PointerState state() const
    {
        PointerState state;
        state.mouseKeys = buttons;
        if (isDown(VK_LSHIFT) || isDown(VK_RSHIFT))
            state.mouseKeys |= MK_SHIFT;
        if (isDown(VK_LCONTROL) || isDown(VK_RCONTROL))
            state.mouseKeys |= MK_CONTROL;
        return state;
    }

    // Where keys go: the focus, else the top-level window under the pointer.
    std::uintptr_t keyTarget() { return focus ? focus : topLevelOf(windowAt(pointer)); }
    // A grab wins over the position, so a drag that leaves the window still reports to it.
    std::uintptr_t pointerTarget() { return grab ? grab : windowAt(pointer); }

    // The event is dropped when the window is no longer listed or its connection is gone. The
    // queue's lock is taken here inside the Screen's, so code holding a queue's lock must not ask
    // for the Screen's.
    void send(Event event)
    {
        Entry* entry = find(event.window);
        if (!entry)
            return;
        if (std::shared_ptr<windowing::Connection> connection = entry->connection.lock())
            headlessOf(*connection).push(event);
    }

    // Turns screen coordinates into client ones: the point 120,80 in a window whose client origin
    // is 100,50 becomes 20,30.
    void sendPointer(Event event)
    {
        if (Entry* entry = find(event.window)) {
            POINT origin = originOf(*entry);
            event.x -= origin.x;
            event.y -= origin.y;
            send(event);
        }
    }
};

// The state is read from the left and right keys only, so a plain Shift, Control or Alt has to be
// stored as one of them; the left is taken.
int sideOf(int virtualKey)
{
    switch (virtualKey) {
    case VK_SHIFT:
        return VK_LSHIFT;
    case VK_CONTROL:
        return VK_LCONTROL;
    case VK_MENU:
        return VK_LMENU;
    default:
        return virtualKey;
    }
}

// An event can outlive its window in the queue, so the id is looked up again and the window must
// still belong to the connection being drained.
WindowPointer ownWindow(windowing::Connection& connection, std::uintptr_t id)
{
    WindowPointer window = windowing::findOwnWindow(reinterpret_cast<HWND>(id));
    return window && window->connection.lock().get() == &connection ? window : nullptr;
}

// Runs on the drain's path with no Screen lock held, so what the handlers call may enter the
// Screen again.
void handle(windowing::Connection& connection, const Event& event)
{
    WindowPointer window = ownWindow(connection, event.window);
    if (!window)
        return;
    using namespace windowing::input;
    switch (event.type) {
    case Event::KEY: {
        // A press carries its character along as text; an empty string means the key types
        // nothing.
        std::u32string typed;
        if (event.character >= 0)
            typed += static_cast<char32_t>(event.character);
        if (event.down)
            keyPressed(connection, *window, unsigned(event.code), scanCodeOf(event.code), event.before, typed);
        else
            keyReleased(connection, *window, unsigned(event.code), scanCodeOf(event.code), event.before);
        break;
    }
    case Event::CHARACTER:
        characterTyped(connection, *window, static_cast<char32_t>(event.character));
        break;
    case Event::BUTTON:
        buttonChanged(connection, *window, event.code, event.down, event.before, event.x, event.y);
        break;
    case Event::WHEEL:
        wheelTurned(connection, *window, event.code, event.before, POINT{event.x, event.y});
        break;
    case Event::MOTION:
        pointerMoved(connection, *window, event.before, event.x, event.y);
        break;
    case Event::LEAVE:
        pointerLeft(connection, *window, event.before);
        break;
    case Event::FOCUS:
        if (window->isTopLevel())
            focusChanged(connection, *window, event.down);
        break;
    case Event::CLOSE:
        // Posted as a message, so the window's own procedure decides whether it closes.
        connection.post(*window, WM_CLOSE, 0, 0);
        break;
    // The position stays and negative sizes become 0. The geometry is recorded before
    // resizeBuffer, which is given nothing but the window, and the whole window is then marked for
    // repainting.
    case Event::RESIZE: {
        windowing::Geometry geometry = window->currentGeometry();
        geometry.width = std::max(0, event.x);
        geometry.height = std::max(0, event.y);
        windowing::surfaceConfigured(window, geometry);
        resizeBuffer(*window);
        windowing::addInvalidArea(*window, nullptr, true);
        break;
    }
    }
}

// The display entries.

std::shared_ptr<windowing::Connection> connect()
{
    return std::make_shared<Connection>();
}

// Handles the events queued up to now; those that arrive during the handling wait for the next
// drain.
void drain(windowing::Connection& connection)
{
    for (const Event& event : headlessOf(connection).take())
        handle(connection, event);
}

// There are no requests to send on: the entries act on the Screen directly.
void flush(windowing::Connection&, bool)
{
}

POINT screenSize(windowing::Connection&)
{
    return screenExtent;
}

// The new entry goes on top of the stack and counts as hidden until mapSurface. Its window pointer
// comes from the registry, so the window must be registered by now; without it, contains() would
// never find the pointer inside.
bool createSurface(windowing::Connection&, WindowState& window)
{
    window.surface = std::make_unique<Surface>();
    Entry entry;
    entry.id = window.id;
    if (WindowPointer parent = window.parent.lock())
        entry.parent = parent->id;
    entry.connection = window.connection;
    entry.window = windowing::WindowRegistry::instance().find(window.id);
    Screen& screen = Screen::instance();
    std::lock_guard guard(screen.lock);
    screen.entries.push_back(entry);
    return true;
}

void destroySurface(windowing::Connection&, WindowState& window, bool)
{
    destroyBuffer(window);
    Screen& screen = Screen::instance();
    std::lock_guard guard(screen.lock);
    std::erase_if(screen.entries, [&](const Entry& entry) { return entry.id == window.id; });
    // Forgets the window wherever its id is remembered, so that no grab or focus goes on steering
    // input to it.
    for (std::uintptr_t* id : {&screen.focus, &screen.under, &screen.grab}) {
        if (*id == window.id)
            *id = 0;
    }
}

// The lock covers only the flag and is released before the repaint is asked for. Hiding sends no
// LEAVE at once: the next movePointer sees that another window is under the pointer and sends it.
void mapSurface(windowing::Connection&, WindowState& window, bool shown)
{
    {
        Screen& screen = Screen::instance();
        std::lock_guard guard(screen.lock);
        if (Entry* entry = screen.find(window.id))
            entry->mapped = shown;
    }
    // Shown, the window is exposed as a whole.
    if (shown)
        windowing::addInvalidArea(window, nullptr, true);
}

void configureSurface(windowing::Connection&, WindowState& window, const windowing::Geometry& from,
                      const windowing::Geometry& to)
{
    // A move alone needs nothing here, as hit tests read the position from the window.
    if (!to.sameSize(from))
        resizeBuffer(window);
}

void setTitle(windowing::Connection&, WindowState&, const std::string&)
{
}

void setSizeLimits(windowing::Connection&, WindowState& window, const MINMAXINFO& limits)
{
    // Kept for sizeLimits() to report; resize() does not apply them.
    surfaceOf(window).limits = limits;
}

bool askFullScreen(windowing::Connection&, WindowState&, bool)
{
    return false;
}

// No other program reaches these windows.
bool isSurfaceGone(windowing::Connection&, WindowState&)
{
    return false;
}

// Compares with the window's rectangle alone: whether the window is shown or covered by another
// plays no part.
bool isPointerInside(windowing::Connection&, WindowState& window)
{
    Screen& screen = Screen::instance();
    std::lock_guard guard(screen.lock);
    Entry* entry = screen.find(window.id);
    return entry && screen.contains(*entry, screen.pointer);
}

// The screen's clipboard: one for the process, as the desktop has one.
struct Clipboard {
    std::mutex lock;
    // Tells an empty text that was set from a clipboard never filled.
    bool holdsText = false;
    std::string text;
};

Clipboard& clipboard()
{
    static Clipboard board;
    return board;
}

bool setClipboardText(windowing::Connection&, WindowState&, const std::string& text)
{
    std::lock_guard guard(clipboard().lock);
    clipboard().text = text;
    clipboard().holdsText = true;
    return true;
}

// The text is overwritten in either case; before the first set it becomes empty and the result is
// false.
bool getClipboardText(windowing::Connection&, WindowState&, std::string& text, unsigned int)
{
    std::lock_guard guard(clipboard().lock);
    text = clipboard().text;
    return clipboard().holdsText;
}

// Letters and digits are labelled as they are on the US keyboard.
std::string characterKeyName(windowing::Connection&, unsigned int scanCode)
{
    // Searches scanCodeOf backwards, A to Z and then 0 to 9: 0x1E gives "A", 0x0B gives "0", and a
    // code of no such key gives an empty string.
    for (int key : {'A', '0'}) {
        for (int last = key == 'A' ? 'Z' : '9'; key <= last; ++key) {
            if (scanCodeOf(key) == scanCode)
                return std::string(1, static_cast<char>(key));
        }
    }
    return std::string();
}

void queryInput(windowing::Connection&, windowing::InputState& state)
{
    Screen& screen = Screen::instance();
    std::lock_guard guard(screen.lock);
    state.keys = screen.keys;
    // Buttons only, unlike state(): Shift and Control are to be read from the key bits.
    state.pointer.mouseKeys = screen.buttons;
}

// The core keeps the icons; there is no desktop to show them.
void setIcons(windowing::Connection&, WindowState&, const windowing::IconImage*, const windowing::IconImage*)
{
}

// The screen is one monitor.
std::vector<windowing::Monitor> monitors(windowing::Connection&)
{
    windowing::Monitor screen;
    screen.name = "headless";
    screen.area = RECT{0, 0, screenExtent.x, screenExtent.y};
    screen.work = screen.area;
    screen.primary = true;
    return {screen};
}

// A held button already keeps the pointer's events with the window it was pressed in.
void capturePointer(windowing::Connection&, WindowState*)
{
}

void showCursor(windowing::Connection&, WindowState& window, const windowing::IconImage& cursor)
{
    // -1 marks a hidden cursor, for cursorShape() to return.
    surfaceOf(window).cursor = cursor.hidden ? -1 : cursor.stock;
}

std::uintptr_t idOf(HWND window)
{
    return reinterpret_cast<std::uintptr_t>(window);
}

} // namespace

// Comparing addresses is enough, as headlessBackend() returns the same static table each time.
bool isActive()
{
    return windowing::backend() == &windowing::headlessBackend();
}

// The window being left hears LEAVE before the new one gets MOTION. During a grab the two part
// ways: LEAVE follows the real position, while MOTION stays with the grabbing window, whose client
// coordinates may then be negative or beyond its size.
void movePointer(int x, int y)
{
    Screen& screen = Screen::instance();
    std::lock_guard guard(screen.lock);
    screen.pointer = POINT{x, y};
    std::uintptr_t under = screen.windowAt(screen.pointer);
    if (under != screen.under && screen.under)
        screen.send(Event{Event::LEAVE, screen.under, 0, 0, 0, -1, false, screen.state()});
    screen.under = under;
    if (std::uintptr_t target = screen.pointerTarget())
        screen.sendPointer(Event{Event::MOTION, target, x, y, 0, -1, false, screen.state()});
}

void button(unsigned int button, bool down)
{
    // Indexed by button number: 1 left, 2 middle, 3 right; slot 0 only fills the place.
    static constexpr WPARAM held[] = {0, MK_LBUTTON, MK_MBUTTON, MK_RBUTTON};
    if (button < 1 || button > 3)
        return;
    Screen& screen = Screen::instance();
    std::lock_guard guard(screen.lock);
    // Both are taken before anything changes: the release of the last button must still reach the
    // window whose grab ends below, and the event carries the earlier state.
    std::uintptr_t target = screen.pointerTarget();
    PointerState before = screen.state();
    // Only the first button down sets the grab. With left and then right pressed, the window of
    // the left press keeps it until both are up.
    if (down && !screen.buttons)
        screen.grab = target;
    screen.buttons = down ? screen.buttons | held[button] : screen.buttons & ~held[button];
    if (!screen.buttons)
        screen.grab = 0;
    if (target)
        screen.sendPointer(
            Event{Event::BUTTON, target, screen.pointer.x, screen.pointer.y, int(button), -1, down, before});
}

// One event for each notch: -3 sends three with code -1, and 0 sends none. It uses send(), so the
// coordinates stay those of the screen.
void wheel(int notches)
{
    Screen& screen = Screen::instance();
    std::lock_guard guard(screen.lock);
    std::uintptr_t target = screen.pointerTarget();
    for (int i = 0; target && i < (notches > 0 ? notches : -notches); ++i)
        screen.send(Event{Event::WHEEL, target, screen.pointer.x, screen.pointer.y, notches > 0 ? 1 : -1, -1, true,
                          screen.state()});
}

void key(int virtualKey, bool down)
{
    int code = sideOf(virtualKey);
    // Keeps the index within the 32 bytes of key bits, and leaves out 0, which stands for no
    // repeating key.
    if (code <= 0 || code > 255)
        return;
    Screen& screen = Screen::instance();
    std::lock_guard guard(screen.lock);
    PointerState before = screen.state();
    if (down)
        screen.keys[code / 8] |= std::uint8_t(1u << (code % 8));
    else
        screen.keys[code / 8] &= std::uint8_t(~(1u << (code % 8)));
    if (std::uintptr_t target = screen.keyTarget())
        screen.send(
            Event{Event::KEY, target, 0, 0, code, down ? characterOf(code, before.mouseKeys) : -1, down, before});
    // A press makes this the repeating key. A release stops the repeat only if it is that key's
    // own, so letting go of Shift does not silence a letter still held.
    screen.repeating = down ? code : (screen.repeating == code ? 0 : screen.repeating);
    ++screen.pressCount;
    screen.repeatChanged.notify_all();
    // The first key starts the thread. It does not matter that the notification came earlier, as
    // the repeater tests its condition before it waits.
    screen.startRepeater();
}

// Sends a character with no key behind it: the key bits and the repeat stay as they are.
void character(char32_t code)
{
    Screen& screen = Screen::instance();
    std::lock_guard guard(screen.lock);
    if (std::uintptr_t target = screen.keyTarget())
        screen.send(Event{Event::CHARACTER, target, 0, 0, 0, static_cast<int>(code), true, screen.state()});
}

// Each character takes the lock and looks up its target anew, so input from another thread may
// fall between two of them.
void text(std::string_view utf8)
{
    for (char32_t code : codePointsOfUtf8(utf8))
        character(code);
}

void focus(HWND window)
{
    Screen& screen = Screen::instance();
    std::lock_guard guard(screen.lock);
    // A child's handle stands for its top-level window. A null or unlisted one gives 0, which
    // takes the focus away from all windows.
    std::uintptr_t target = screen.topLevelOf(idOf(window));
    if (target == screen.focus)
        return;
    // The old window is told of its loss before the new one hears of its gain.
    if (screen.focus)
        screen.send(Event{Event::FOCUS, screen.focus, 0, 0, 0, -1, false, {}});
    screen.focus = target;
    if (target)
        screen.send(Event{Event::FOCUS, target, 0, 0, 0, -1, true, {}});
}

void requestClose(HWND window)
{
    Screen& screen = Screen::instance();
    std::lock_guard guard(screen.lock);
    screen.send(Event{Event::CLOSE, idOf(window), 0, 0, 0, -1, false, {}});
}

// Only queues the request: the geometry changes when the window's thread drains, so placement()
// may give the old size until then.
void resize(HWND window, int width, int height)
{
    Screen& screen = Screen::instance();
    std::lock_guard guard(screen.lock);
    screen.send(Event{Event::RESIZE, idOf(window), width, height, 0, -1, false, {}});
}

bool isViewable(HWND window)
{
    Screen& screen = Screen::instance();
    std::lock_guard guard(screen.lock);
    return screen.viewable(idOf(window));
}

bool placement(HWND handle, RECT& placed)
{
    WindowPointer window = windowing::findWindow(handle);
    if (!window || window->destroyed)
        return false;
    windowing::Geometry geometry = window->currentGeometry();
    // Right and bottom are exclusive: x 10 with width 300 gives a right edge of 310.
    placed = RECT{geometry.x, geometry.y, geometry.x + geometry.width, geometry.y + geometry.height};
    return true;
}

bool icon(HWND handle, int& width, int& height, std::vector<std::uint32_t>& pixels)
{
    WindowPointer window = windowing::findWindow(handle);
    if (!window || window->destroyed)
        return false;
    windowing::IconPointer big;
    {
        // Only the pointer is fetched under the window's lock; the pixels are copied after it is
        // released.
        std::lock_guard guard(window->lock);
        big = window->bigIcon;
    }
    if (!big || big->pixels.empty())
        return false;
    width = big->width;
    height = big->height;
    pixels = big->pixels;
    return true;
}

// Gives -1 both for a hidden cursor and for a window that is gone or has no surface.
int cursorShape(HWND handle)
{
    WindowPointer window = windowing::findWindow(handle);
    if (!window || window->destroyed || !window->surface)
        return -1;
    return surfaceOf(*window).cursor.load();
}

bool sizeLimits(HWND handle, POINT& minimum, POINT& maximum)
{
    WindowPointer window = windowing::findWindow(handle);
    if (!window || window->destroyed || !window->surface)
        return false;
    const MINMAXINFO& limits = surfaceOf(*window).limits;
    minimum = limits.ptMinTrackSize;
    maximum = limits.ptMaxTrackSize;
    return true;
}

// The first three bytes of the pixel become bits 16-23, 8-15 and 0-7. All bits set means no pixel,
// a value that three bytes cannot produce.
unsigned long framePixel(HWND handle, int x, int y)
{
    WindowPointer window = windowing::findWindow(handle);
    if (!window || window->destroyed || !window->surface)
        return ~0ul;
    const Surface& surface = surfaceOf(*window);
    std::lock_guard guard(surface.frameLock);
    if (x < 0 || y < 0 || x >= surface.frameWidth || y >= surface.frameHeight)
        return ~0ul;
    // The frame's rows run from the bottom up, while y counts from the top. In a frame 4 wide and
    // 3 high, the pixel 1,0 is at (2 * 4 + 1) * 4 = 36.
    std::size_t at = (std::size_t(surface.frameHeight - 1 - y) * std::size_t(surface.frameWidth) + std::size_t(x)) * 4;
    return (unsigned long)(surface.frame[at]) << 16 | (unsigned long)(surface.frame[at + 1]) << 8 |
           surface.frame[at + 2];
}

} // namespace tessera::platform::headless

namespace tessera::platform::windowing {

// Windows in memory with GL contexts on off-screen buffers of EGL: no display server.
const Backend& headlessBackend()
{
    using namespace headless;
    // The entries are matched by position, so their order has to follow the members of
    // DisplayEntries and ContextEntries. Being static, the table keeps one address, which
    // isActive() compares.
    static const Backend table{
        "headless",
        DisplayEntries{&connect,
                       &drain,
                       &flush,
                       &screenSize,
                       &createSurface,
                       &destroySurface,
                       &mapSurface,
                       &configureSurface,
                       &setTitle,
                       &setSizeLimits,
                       &askFullScreen,
                       &isPointerInside,
                       &queryInput,
                       &characterKeyName,
                       &setClipboardText,
                       &getClipboardText,
                       &isSurfaceGone,
                       &setIcons,
                       &showCursor,
                       &capturePointer,
                       &monitors},
        ContextEntries{&loadFormats, &applyFormat, &headless::createContext, &headless::createContextWith,
                       &headless::makeCurrent, &releaseCurrent, &headless::swapBuffers, &headless::setSwapInterval,
                       &headless::getSwapInterval, &destroyContext},
    };
    return table;
}

} // namespace tessera::platform::windowing
