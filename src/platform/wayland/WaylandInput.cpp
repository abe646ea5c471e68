/*
 * Turns the events of the Wayland seat into input for the program's windows, and serves the
 * clipboard, the cursors and the key map. The listeners record what the compositor tells them in
 * one process-wide Seat with a lock, and pass InputEvents to deliverInput; handleInput takes such
 * an event for a connection, finds its window, scales the position and calls the windowing layer.
 * Binding comes first: the seat's capabilities create the pointer and the keyboard, and the data
 * device needs both the seat and its manager, in either order. A detached thread shares the Seat
 * to repeat the held key.
 */
#include "WaylandInput.h"

#include "WaylandKeyboard.h"
#include "WaylandSurface.h"

#include "../windowing/WindowingConnection.h"

#include <platform/Utf8.h>

#include <platform/Window.h>

#include <wayland-client.h>
#include <wayland-cursor.h>
#include <xkbcommon/xkbcommon.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessera::platform::wayland {

namespace {

using windowing::PointerState;

// Linux's button codes.
constexpr uint32_t leftButton = 0x110;
constexpr uint32_t rightButton = 0x111;
constexpr uint32_t middleButton = 0x112;
// The compositor's axis units for one notch of a wheel.
constexpr double unitsPerNotch = 10.0;

// The seat as its events left it. The reader's thread writes it; the repeater reads it.
struct Seat {
    std::mutex lock;
    wl_seat* seat = nullptr;
    wl_pointer* pointer = nullptr;
    wl_keyboard* keyboard = nullptr;

    // 0 while the pointer is over none of this back end's surfaces; applyCursor and sendPointer
    // then do nothing.
    std::uintptr_t pointerWindow = 0;
    // The compositor ignores a cursor request that does not carry the serial of the latest enter
    // event.
    std::uint32_t enterSerial = 0;
    // The cursor each window asked for (none: the arrow), shown on a surface of the seat's own.
    std::unordered_map<std::uintptr_t, windowing::IconPointer> cursors;
    wl_surface* cursorSurface = nullptr;
    wl_cursor_theme* theme = nullptr;
    // Buffers of the program's own cursor pictures, by their images' serials.
    std::unordered_map<std::uint64_t, wl_buffer*> pictures;
    // The pointer's place in whole surface units; handleInput turns it into pixels.
    int x = 0;
    int y = 0;
    // The held buttons as MK_ bits; now() adds the modifier bits to a copy.
    WPARAM buttons = 0;
    // Axis units not yet sent as a notch: after pointerAxis always strictly between -10 and 10.
    double wheel = 0;

    std::uintptr_t keyboardWindow = 0;
    // The serial of the seat's last input event for this client: the clipboard is taken with it.
    std::uint32_t inputSerial = 0;

    // The clipboard: the data device, the text this program offers (while its source is the selection)
    // and the offer of the selection another client made, with its types.
    wl_data_device_manager* dataManager = nullptr;
    wl_data_device* dataDevice = nullptr;
    wl_data_source* source = nullptr;
    std::string offered;
    // An offer has its entry from deviceOffer until dropOffer.
    std::unordered_map<wl_data_offer*, std::vector<std::string>> offerTypes;
    wl_data_offer* selection = nullptr;
    xkb_context* context = nullptr;
    xkb_keymap* keymap = nullptr;
    xkb_state* state = nullptr;
    // Goes up with each keymap taken over, so that a key map filled earlier can be seen to be out
    // of date.
    std::uint64_t generation = 0;
    // Indexed by xkb keycode; 0 where the key has no symbol on its first level.
    std::array<int, 256> virtualKeys{};

    // The compositor sends no repeats: the key pressed last repeats here, after the delay and at the rate
    // the keyboard's repeat_info gives, until it goes up, another goes down or the focus leaves.
    int rate = 25;
    int delay = 600;
    // The keycode that repeats, 0 for none.
    unsigned int repeating = 0;
    // Counts repeating presses and stops. It lets the repeater notice a key let go and pressed
    // again before it woke, where the keycode alone would look unchanged.
    std::uint64_t presses = 0;
    std::condition_variable repeatChanged;
    bool repeaterStarted = false;

    // The buttons and modifiers at this moment. Before the first keymap arrives only the buttons
    // are known. The caller holds the lock.
    PointerState now() const
    {
        PointerState state;
        state.mouseKeys = buttons;
        if (this->state) {
            // The test is for more than 0 because xkbcommon answers -1 for a modifier the keymap
            // does not have.
            if (xkb_state_mod_name_is_active(this->state, XKB_MOD_NAME_SHIFT, XKB_STATE_MODS_EFFECTIVE) > 0)
                state.mouseKeys |= MK_SHIFT;
            if (xkb_state_mod_name_is_active(this->state, XKB_MOD_NAME_CTRL, XKB_STATE_MODS_EFFECTIVE) > 0)
                state.mouseKeys |= MK_CONTROL;
            // Only the locked part counts for the toggles, so holding the key down is not by
            // itself taken for the lock being on.
            state.capsLock = xkb_state_mod_name_is_active(this->state, XKB_MOD_NAME_CAPS, XKB_STATE_MODS_LOCKED) > 0;
            state.numLock = xkb_state_mod_name_is_active(this->state, XKB_MOD_NAME_NUM, XKB_STATE_MODS_LOCKED) > 0;
        }
        return state;
    }

    // The key's character with the modifiers as they are, a whole code point; -1 for none.
    int characterOf(unsigned int keycode) const
    {
        if (!state)
            return -1;
        uint32_t code = xkb_state_key_get_utf32(state, keycode);
        // xkbcommon gives 0 for a key without a character, such as an arrow key; that becomes -1.
        return code > 0 && code <= 0x10FFFF ? int(code) : -1;
    }

    // Sends a press, a release or a repeat to the focused window, under the seat's lock. A repeat
    // is one more press with no release in between. A release carries no character.
    void sendKey(unsigned int keycode, bool down)
    {
        if (!keyboardWindow)
            return;
        InputEvent event;
        event.type = InputEvent::KEY;
        event.window = keyboardWindow;
        event.code = int(keycode);
        event.down = down;
        event.before = now();
        event.character = down ? characterOf(keycode) : -1;
        // The lock is held during this call and does not recurse: deliverInput must not reach a
        // function here that takes it.
        deliverInput(event);
    }

    // The body of the repeater's thread, which never returns. Its waits give up the lock, so the
    // listeners can change the Seat meanwhile. With a delay of 600 and a rate of 25, the first
    // repeat comes 600 ms after the thread takes up the press and the next ones every 40 ms.
    void repeat()
    {
        std::unique_lock guard(lock);
        for (;;) {
            repeatChanged.wait(guard, [&] { return repeating != 0 && rate > 0; });
            const std::uint64_t press = presses;
            auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(delay);
            // False means the time came with the same press still held, so the key is sent again.
            // True means it was let go or replaced, and the outer loop waits afresh.
            while (!repeatChanged.wait_until(guard, due, [&] { return presses != press || repeating == 0; })) {
                sendKey(repeating, true);
                // Counted from the last due time and not from now, so late wake-ups do not add up.
                // The lower bound of 1 keeps the division defined if the rate becomes 0 while a
                // key is held.
                due += std::chrono::microseconds(1000000 / std::max(1, rate));
            }
        }
    }

    // Called under the lock. The higher count ends the repeater's timed wait even if another press
    // follows before it runs.
    void stopRepeat()
    {
        repeating = 0;
        ++presses;
        repeatChanged.notify_all();
    }
};

// Never deleted: the detached repeater may still be waiting on the Seat's lock and condition
// variable while static objects are destroyed at exit.
Seat& seat()
{
    static Seat* instance = new Seat;
    return *instance;
}

struct StockShape {
    int id;
    // As cursor themes name the shape.
    const char* name;
};

// An id that is not in this table finds no shape, and applyCursor falls back to the arrow.
constexpr StockShape stockShapes[] = {
    {IDC_ARROW, "left_ptr"},
    {IDC_IBEAM, "xterm"},
    {IDC_WAIT, "watch"},
    {IDC_CROSS, "crosshair"},
    {IDC_SIZENWSE, "bottom_right_corner"},
    {IDC_SIZENESW, "bottom_left_corner"},
    {IDC_SIZEWE, "sb_h_double_arrow"},
    {IDC_SIZENS, "sb_v_double_arrow"},
    {IDC_SIZEALL, "fleur"},
    {IDC_NO, "crossed_circle"},
    {IDC_HAND, "hand2"},
};

// A picture's buffer: premultiplied ARGB, as the compositor takes it.
wl_buffer* pictureBuffer(const windowing::IconImage& image)
{
    const int stride = image.width * 4;
    const std::size_t size = std::size_t(stride) * std::size_t(image.height);
    // An empty picture is refused, as is one with fewer pixels than its size claims, which the
    // loop below would read past the end.
    if (!size || image.pixels.size() < std::size_t(image.width) * std::size_t(image.height))
        return nullptr;
    // The compositor reads the pixels from shared memory, which it receives as a file descriptor.
    int file = memfd_create("tessera-cursor", MFD_CLOEXEC);
    if (file < 0)
        return nullptr;
    if (ftruncate(file, off_t(size)) != 0) {
        close(file);
        return nullptr;
    }
    void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, file, 0);
    if (mapped == MAP_FAILED) {
        close(file);
        return nullptr;
    }
    auto* pixels = static_cast<std::uint32_t*>(mapped);
    for (std::size_t i = 0; i < std::size_t(image.width) * std::size_t(image.height); ++i) {
        std::uint32_t pixel = image.pixels[i];
        std::uint32_t alpha = pixel >> 24;
        // Multiplies by alpha / 255, rounded to the nearest: channel 200 at alpha 128 gives (25600
        // + 127) / 255 = 100. Alpha 255 leaves a channel as it is.
        auto scale = [alpha](std::uint32_t channel) { return (channel * alpha + 127) / 255; };
        pixels[i] =
            alpha << 24 | scale((pixel >> 16) & 0xFF) << 16 | scale((pixel >> 8) & 0xFF) << 8 | scale(pixel & 0xFF);
    }
    munmap(mapped, size);
    wl_shm_pool* pool = wl_shm_create_pool(processShm(), file, int32_t(size));
    wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, image.width, image.height, stride, WL_SHM_FORMAT_ARGB8888);
    // The pool and the descriptor can go at once: the buffer keeps the pool's memory alive, and
    // libwayland holds its own duplicate of the descriptor for the request.
    wl_shm_pool_destroy(pool);
    close(file);
    return buffer;
}

// Shows the cursor of the window the pointer is in. Under the seat's lock.
void applyCursor(Seat& s)
{
    if (!s.pointer || !s.pointerWindow)
        return;
    auto found = s.cursors.find(s.pointerWindow);
    const windowing::IconImage* image = found != s.cursors.end() ? found->second.get() : nullptr;
    if (image && image->hidden) {
        // A null surface makes the pointer invisible over the window.
        wl_pointer_set_cursor(s.pointer, s.enterSerial, nullptr, 0, 0);
        return;
    }
    wl_buffer* buffer = nullptr;
    int hotX = 0;
    int hotY = 0;
    if (image && !image->stock) {
        // Built once for each serial and used again, so a picture with changed pixels needs a new
        // serial to be seen. A failed buffer stays null and is tried again the next time.
        auto& kept = s.pictures[image->serial];
        if (!kept)
            kept = pictureBuffer(*image);
        buffer = kept;
        hotX = image->hotX;
        hotY = image->hotY;
    } else {
        const int stock = image ? image->stock : IDC_ARROW;
        // Loaded at the first stock cursor and kept; a null name asks for the default theme, here
        // at size 24.
        if (!s.theme)
            s.theme = wl_cursor_theme_load(nullptr, 24, processShm());
        wl_cursor* cursor = nullptr;
        for (const StockShape& shape : stockShapes) {
            if (shape.id == stock && s.theme)
                cursor = wl_cursor_theme_get_cursor(s.theme, shape.name);
        }
        // A theme without the shape shows its arrow.
        if (!cursor && s.theme)
            cursor = wl_cursor_theme_get_cursor(s.theme, "left_ptr");
        if (cursor && cursor->image_count > 0) {
            // Only the first picture is shown, so a cursor that a theme animates stands still.
            wl_cursor_image* picture = cursor->images[0];
            buffer = wl_cursor_image_get_buffer(picture);
            hotX = int(picture->hotspot_x);
            hotY = int(picture->hotspot_y);
        }
    }
    // With nothing to show, the cursor is left as it was.
    if (!buffer)
        return;
    if (!s.cursorSurface)
        s.cursorSurface = wl_compositor_create_surface(processCompositor());
    wl_surface_attach(s.cursorSurface, buffer, 0, 0);
    // The largest extent covers the whole picture whatever its size; the compositor clips it to
    // the surface.
    wl_surface_damage(s.cursorSurface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(s.cursorSurface);
    wl_pointer_set_cursor(s.pointer, s.enterSerial, s.cursorSurface, hotX, hotY);
}

// The window of a surface of this back end's; 0 for libdecor's and for none.
std::uintptr_t windowOf(wl_surface* surface)
{
    // The tag is tested before the user data is read: libdecor's surfaces share the connection,
    // and their user data is no window of ours.
    if (!surface || wl_proxy_get_tag(reinterpret_cast<wl_proxy*>(surface)) != &surfaceTag)
        return 0;
    return reinterpret_cast<std::uintptr_t>(wl_surface_get_user_data(surface));
}

// Called under the lock. The position comes from the Seat, so a caller that moves the pointer
// stores x and y first. The state passed in is the one from before the event.
void sendPointer(Seat& s, InputEvent::Type type, int code, bool down, const PointerState& before)
{
    if (!s.pointerWindow)
        return;
    InputEvent event;
    event.type = type;
    event.window = s.pointerWindow;
    event.x = s.x;
    event.y = s.y;
    event.code = code;
    event.down = down;
    event.before = before;
    deliverInput(event);
}

void pointerEnter(void*, wl_pointer*, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    s.pointerWindow = windowOf(surface);
    // Stored before applyCursor, which sends it along with the cursor.
    s.enterSerial = serial;
    applyCursor(s);
    s.x = wl_fixed_to_int(x);
    s.y = wl_fixed_to_int(y);
    sendPointer(s, InputEvent::MOTION, 0, false, s.now());
}

void pointerLeave(void*, wl_pointer*, uint32_t, wl_surface*)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    // Sent before the window is cleared, for sendPointer drops everything once it is 0.
    sendPointer(s, InputEvent::LEAVE, 0, false, s.now());
    s.pointerWindow = 0;
}

void pointerMotion(void*, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    s.x = wl_fixed_to_int(x);
    s.y = wl_fixed_to_int(y);
    sendPointer(s, InputEvent::MOTION, 0, false, s.now());
}

void pointerButton(void*, wl_pointer*, uint32_t serial, uint32_t, uint32_t button, uint32_t state)
{
    // Numbers the buttons left 1, middle 2, right 3, though Linux's codes put right before middle.
    // The number also picks the MK_ bit below; other buttons are dropped.
    int number = button == leftButton ? 1 : button == middleButton ? 2 : button == rightButton ? 3 : 0;
    if (!number)
        return;
    static constexpr WPARAM held[] = {0, MK_LBUTTON, MK_MBUTTON, MK_RBUTTON};
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    s.inputSerial = serial;
    // Taken before the buttons change: a first left press is reported without MK_LBUTTON, its
    // release with it.
    PointerState before = s.now();
    bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
    s.buttons = down ? s.buttons | held[number] : s.buttons & ~held[number];
    sendPointer(s, InputEvent::BUTTON, number, down, before);
}

// Positive values turn towards the user; whole notches go out as they add up.
void pointerAxis(void*, wl_pointer*, uint32_t, uint32_t axis, wl_fixed_t value)
{
    if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL)
        return;
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    // Small steps of a touchpad gather here. A turn of 25 units sends two notches and leaves 5 for
    // the next event.
    s.wheel += wl_fixed_to_double(value);
    while (s.wheel >= unitsPerNotch || s.wheel <= -unitsPerNotch) {
        // The sign turns round: Wayland counts towards the user as positive, the event sent as -1.
        // Adding notch * 10 then brings the sum back towards 0.
        int notch = s.wheel > 0 ? -1 : 1;
        s.wheel += notch * unitsPerNotch;
        sendPointer(s, InputEvent::WHEEL, notch, true, s.now());
    }
}

void pointerFrame(void*, wl_pointer*)
{
}
void pointerAxisSource(void*, wl_pointer*, uint32_t)
{
}
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t)
{
    seat().wheel = 0;
}
// The same turn also arrives as an axis event, which pointerAxis counts; counting it here too
// would double the notches.
void pointerAxisDiscrete(void*, wl_pointer*, uint32_t, int32_t)
{
}
void pointerAxisValue120(void*, wl_pointer*, uint32_t, int32_t)
{
}

// The entries stand in the protocol's order. The empty functions are needed, as libwayland aborts
// the program on an event whose entry is null.
const wl_pointer_listener pointerListener{
    &pointerEnter, &pointerLeave,      &pointerMotion,   &pointerButton,       &pointerAxis,
    &pointerFrame, &pointerAxisSource, &pointerAxisStop, &pointerAxisDiscrete, &pointerAxisValue120};

void keyboardKeymap(void*, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size)
{
    Seat& s = seat();
    if (format != WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1) {
        close(fd);
        return;
    }
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The mapping outlives the descriptor, which is ours to close on each path.
    close(fd);
    if (text == MAP_FAILED)
        return;
    std::lock_guard guard(s.lock);
    if (!s.context)
        s.context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    // The length is cut at the first zero byte, and never passes the mapped size if there is none.
    xkb_keymap* keymap = s.context ? xkb_keymap_new_from_buffer(s.context, static_cast<const char*>(text),
                                                                strnlen(static_cast<const char*>(text), size),
                                                                XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
                                   : nullptr;
    munmap(text, size);
    // A keymap that does not compile leaves the former one in use.
    if (!keymap)
        return;
    if (s.state)
        xkb_state_unref(s.state);
    if (s.keymap)
        xkb_keymap_unref(s.keymap);
    s.keymap = keymap;
    // The new state has no modifiers set until the next keyboardModifiers.
    s.state = xkb_state_new(keymap);
    s.virtualKeys.fill(0);
    // xkb keycodes for evdev keys start at 8. Layout 0 and level 0 give the symbol without Shift,
    // whichever layout is active.
    for (unsigned int keycode = 8; keycode < 256; ++keycode) {
        const xkb_keysym_t* symbols = nullptr;
        int count = xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, 0, &symbols);
        if (count > 0)
            s.virtualKeys[keycode] = virtualKeyFromKeysym(symbols[0]);
    }
    ++s.generation;
}

// Keys already held when the focus comes, listed in the last argument, are not sent as presses.
void keyboardEnter(void*, wl_keyboard*, uint32_t serial, wl_surface* surface, wl_array*)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    s.inputSerial = serial;
    s.keyboardWindow = windowOf(surface);
    InputEvent event;
    event.type = InputEvent::FOCUS;
    event.window = s.keyboardWindow;
    event.down = true;
    deliverInput(event);
}

void keyboardLeave(void*, wl_keyboard*, uint32_t, wl_surface*)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    // The key's release will not be sent to this client any more; without the stop it would go on
    // repeating into the next window to get the focus.
    s.stopRepeat();
    InputEvent event;
    event.type = InputEvent::FOCUS;
    event.window = s.keyboardWindow;
    event.down = false;
    deliverInput(event);
    s.keyboardWindow = 0;
}

void keyboardKey(void*, wl_keyboard*, uint32_t serial, uint32_t, uint32_t key, uint32_t state)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    s.inputSerial = serial;
    // xkb's keycodes are evdev's plus 8: the A key, 30, becomes 38.
    unsigned int keycode = key + 8;
    bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
    s.sendKey(keycode, down);
    // A key that does not repeat, such as Shift in the usual keymaps, leaves the repeat of an
    // earlier one running.
    if (down && s.keymap && xkb_keymap_key_repeats(s.keymap, keycode)) {
        s.repeating = keycode;
        ++s.presses;
        // Started once, at the first press that repeats. The new thread waits for the lock held
        // here.
        if (!std::exchange(s.repeaterStarted, true))
            std::thread([&s] { s.repeat(); }).detach();
        s.repeatChanged.notify_all();
    } else if (!down && s.repeating == keycode) {
        // Only the release of the repeating key counts: with A held and then B, letting A go
        // leaves B repeating.
        s.stopRepeat();
    }
}

void keyboardModifiers(void*, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                       uint32_t group)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    // The compositor sends the whole modifier state, so key events are not fed to xkb as well. The
    // group goes in as the locked layout.
    if (s.state)
        xkb_state_update_mask(s.state, depressed, latched, locked, 0, 0, group);
}

void keyboardRepeatInfo(void*, wl_keyboard*, int32_t rate, int32_t delay)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    // Presses per second, with the delay in milliseconds. At a rate of 0 the repeater takes up no
    // new press.
    s.rate = rate;
    s.delay = delay;
}

const wl_keyboard_listener keyboardListener{&keyboardKeymap, &keyboardEnter,     &keyboardLeave,
                                            &keyboardKey,    &keyboardModifiers, &keyboardRepeatInfo};

// The text types a clipboard's text goes by, the most telling first.
constexpr const char* textTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain", "TEXT", "STRING"};

void offerType(void*, wl_data_offer* offer, const char* type)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    s.offerTypes[offer].push_back(type);
}
void offerActions(void*, wl_data_offer*, uint32_t)
{
}
const wl_data_offer_listener offerListener{&offerType, &offerActions, &offerActions};

void dropOffer(Seat& s, wl_data_offer* offer)
{
    if (!offer)
        return;
    // Erased before the offer is destroyed, since a later offer may get the same address.
    s.offerTypes.erase(offer);
    wl_data_offer_destroy(offer);
}

void deviceOffer(void*, wl_data_device*, wl_data_offer* offer)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    // Makes an empty entry; offerType fills it as the types arrive.
    s.offerTypes[offer];
    wl_data_offer_add_listener(offer, &offerListener, nullptr);
}
// Dragged data is not taken: its offers go as they come.
void deviceEnter(void*, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t, wl_data_offer* offer)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    dropOffer(s, offer);
}
void deviceLeave(void*, wl_data_device*)
{
}
void deviceMotion(void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t)
{
}
void deviceDrop(void*, wl_data_device*)
{
}
void deviceSelection(void*, wl_data_device*, wl_data_offer* offer)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    // A null offer means the clipboard is empty, and readClipboard then finds no selection.
    if (s.selection != offer)
        dropOffer(s, s.selection);
    s.selection = offer;
}
const wl_data_device_listener deviceListener{&deviceOffer,  &deviceEnter, &deviceLeave,
                                             &deviceMotion, &deviceDrop,  &deviceSelection};

void sourceTarget(void*, wl_data_source*, const char*)
{
}
// Written on a thread of its own: a reader that takes its time holds up no one else.
void sourceSend(void*, wl_data_source*, const char*, int32_t fd)
{
    Seat& s = seat();
    std::string text;
    {
        std::lock_guard guard(s.lock);
        // Copied, so that the thread needs neither the lock nor a text setClipboard may replace.
        text = s.offered;
    }
    std::thread([fd, text] {
        std::size_t at = 0;
        while (at < text.size()) {
            // A pipe may take only part of the text; the loop goes on from there and gives up on
            // an error.
            ssize_t written = write(fd, text.data() + at, text.size() - at);
            if (written <= 0)
                break;
            at += std::size_t(written);
        }
        // Closing tells the reader that the text is complete.
        close(fd);
    }).detach();
}
void sourceCancelled(void*, wl_data_source* source)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    // From here on readClipboard asks for the other client's offer and no longer answers with the
    // text kept here.
    if (s.source == source)
        s.source = nullptr;
    wl_data_source_destroy(source);
}
void sourceDndDropPerformed(void*, wl_data_source*)
{
}
void sourceDndFinished(void*, wl_data_source*)
{
}
void sourceAction(void*, wl_data_source*, uint32_t)
{
}
const wl_data_source_listener sourceListener{&sourceTarget,           &sourceSend,        &sourceCancelled,
                                             &sourceDndDropPerformed, &sourceDndFinished, &sourceAction};

// Once both the seat and the manager are known. Under the seat's lock.
void makeDataDevice(Seat& s)
{
    // Both bind functions call this: the first call finds a part lacking and returns, the second
    // makes the device.
    if (s.dataDevice || !s.seat || !s.dataManager)
        return;
    s.dataDevice = wl_data_device_manager_get_data_device(s.dataManager, s.seat);
    wl_data_device_add_listener(s.dataDevice, &deviceListener, nullptr);
}

void capabilities(void*, wl_seat* device, uint32_t capabilities)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    // The event may come more than once; the pointer and keyboard already made are kept.
    if ((capabilities & WL_SEAT_CAPABILITY_POINTER) && !s.pointer) {
        s.pointer = wl_seat_get_pointer(device);
        wl_pointer_add_listener(s.pointer, &pointerListener, nullptr);
    }
    if ((capabilities & WL_SEAT_CAPABILITY_KEYBOARD) && !s.keyboard) {
        s.keyboard = wl_seat_get_keyboard(device);
        wl_keyboard_add_listener(s.keyboard, &keyboardListener, nullptr);
    }
}

void seatName(void*, wl_seat*, const char*)
{
}

const wl_seat_listener seatListener{&capabilities, &seatName};

} // namespace

void bindSeat(wl_registry* registry, std::uint32_t name, std::uint32_t version)
{
    Seat& s = seat();
    if (s.seat)
        return;
    // At most version 5, which the pointer and keyboard inherit: events of later versions, such as
    // axis_value120, are not sent.
    s.seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, 5u)));
    wl_seat_add_listener(s.seat, &seatListener, nullptr);
    std::lock_guard guard(s.lock);
    makeDataDevice(s);
}

void bindDataDeviceManager(wl_registry* registry, std::uint32_t name, std::uint32_t version)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    if (s.dataManager)
        return;
    s.dataManager = static_cast<wl_data_device_manager*>(
        wl_registry_bind(registry, name, &wl_data_device_manager_interface, std::min(version, 3u)));
    makeDataDevice(s);
}

bool setClipboard(const std::string& text)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    if (!s.dataDevice)
        return false;
    wl_data_source* source = wl_data_device_manager_create_data_source(s.dataManager);
    if (!source)
        return false;
    // Whichever of these types a reader asks for, sourceSend writes the same bytes.
    for (const char* type : textTypes)
        wl_data_source_offer(source, type);
    wl_data_source_add_listener(source, &sourceListener, nullptr);
    if (s.source)
        wl_data_source_destroy(s.source);
    s.source = source;
    s.offered = text;
    // The request names the input event that led to it, by which the compositor judges whether to
    // accept it.
    wl_data_device_set_selection(s.dataDevice, source, s.inputSerial);
    return true;
}

// Gives the clipboard's text, waiting at most the timeout in milliseconds for the whole of it. On
// failure the caller's text stays untouched.
bool readClipboard(std::string& text, unsigned int timeout, void (*flush)())
{
    Seat& s = seat();
    int pipes[2] = {-1, -1};
    {
        std::lock_guard guard(s.lock);
        // This program's own text needs no trip through the compositor.
        if (s.source) {
            text = s.offered;
            return true;
        }
        if (!s.selection)
            return false;
        const std::vector<std::string>& types = s.offerTypes[s.selection];
        const char* chosen = nullptr;
        for (const char* type : textTypes) {
            // The order of textTypes decides, not the offer's: with STRING and UTF8_STRING on
            // offer, UTF8_STRING is taken.
            if (!chosen && std::find(types.begin(), types.end(), type) != types.end())
                chosen = type;
        }
        if (!chosen || pipe2(pipes, O_CLOEXEC) != 0)
            return false;
        wl_data_offer_receive(s.selection, chosen, pipes[1]);
    }
    // While this end stayed open in our process the read could never see the end of the text.
    // libwayland keeps its own duplicate for the request.
    close(pipes[1]);
    // The request may still lie in libwayland's buffer; unsent, it would let the wait below run
    // out. The lock is free by now, so listeners can work during the wait.
    flush();
    std::string got;
    const auto due = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout);
    bool ended = false;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
        pollfd watched{pipes[0], POLLIN, 0};
        // One deadline for all reads, so a slow trickle cannot extend it. A writer that closes
        // also wakes poll, and the read then returns 0.
        if (left.count() <= 0 || poll(&watched, 1, int(left.count())) <= 0)
            break;
        char buffer[4096];
        ssize_t count = read(pipes[0], buffer, sizeof buffer);
        if (count <= 0) {
            // Only a read of 0 marks a complete text; after an error or the timeout the part
            // received is thrown away.
            ended = count == 0;
            break;
        }
        got.append(buffer, std::size_t(count));
    }
    close(pipes[0]);
    if (!ended)
        return false;
    text = got;
    return true;
}

// Stays 0 until the first keymap is loaded.
std::uint64_t keyMapGeneration()
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    return s.generation;
}

void fillKeyMap(windowing::KeyMap& map)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    map.clear();
    for (unsigned int keycode = 0; keycode < 256; ++keycode)
        map.set(keycode, s.virtualKeys[keycode]);
}

void showCursor(std::uintptr_t window, const windowing::IconImage& cursor)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    // Keeps a copy of its own. If the pointer is elsewhere, the cursor waits for pointerEnter.
    s.cursors[window] = std::make_shared<windowing::IconImage>(cursor);
    if (s.pointerWindow == window)
        applyCursor(s);
}

void forgetWindow(std::uintptr_t window)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    // Otherwise a later window with the same handle would inherit this cursor.
    s.cursors.erase(window);
}

std::string keyLabel(unsigned int keycode)
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    if (!s.keymap || !keycode)
        return std::string();
    const xkb_keysym_t* symbols = nullptr;
    if (xkb_keymap_key_get_syms_by_level(s.keymap, keycode, 0, 0, &symbols) <= 0)
        return std::string();
    // Keys are labelled with their capital letter.
    xkb_keysym_t upper = xkb_keysym_to_upper(symbols[0]);
    std::string name;
    // A letter key gives its capital, "A" for a. Control characters and keys without a character
    // go by the symbol's name instead: "Return", "Delete", "F1".
    if (uint32_t code = xkb_keysym_to_utf32(upper); code >= 0x20 && code != 0x7F)
        appendUtf8(name, char32_t(code));
    else {
        char symbol[64];
        if (xkb_keysym_get_name(symbols[0], symbol, sizeof symbol) > 0)
            name = symbol;
    }
    return name;
}

std::uintptr_t pointerWindow()
{
    Seat& s = seat();
    std::lock_guard guard(s.lock);
    return s.pointerWindow;
}

void handleInput(windowing::Connection& connection, const InputEvent& event)
{
    // The event carries only a handle, which is looked up again because the window may be gone by
    // now.
    windowing::WindowPointer window = windowing::findOwnWindow(reinterpret_cast<HWND>(event.window));
    // Events for a window of another connection, or for one without a surface, are dropped.
    if (!window || window->connection.lock().get() != &connection || !window->surface)
        return;
    // The compositor may give the keyboard to a view's subsurface (the one clicked): the focus and the keys
    // are its window's, as on the other back ends.
    if ((event.type == InputEvent::KEY || event.type == InputEvent::FOCUS) && !window->isTopLevel())
        window = windowing::topLevelOf(window);
    if (!window)
        return;
    using namespace windowing::input;
    // The seat tells surface units; the window counts pixels.
    const int scale = surfaceOf(*window).scale;
    InputEvent scaled = event;
    // At scale 2 the surface position (100, 40) becomes the pixel (200, 80).
    scaled.x *= scale;
    scaled.y *= scale;
    switch (event.type) {
    case InputEvent::KEY:
        if (event.down) {
            std::u32string typed;
            // With no character, -1, the text stays empty and the key press still goes out.
            if (event.character > 0)
                typed.push_back(char32_t(event.character));
            keyPressed(connection, *window, unsigned(event.code),
                       windowing::scanCodeOfEvdevKeycode(unsigned(event.code)), event.before, typed);
        } else {
            keyReleased(connection, *window, unsigned(event.code),
                        windowing::scanCodeOfEvdevKeycode(unsigned(event.code)), event.before);
        }
        break;
    case InputEvent::BUTTON:
        buttonChanged(connection, *window, event.code, event.down, event.before, scaled.x, scaled.y);
        break;
    case InputEvent::WHEEL: {
        // The wheel's position counts from the origin of the screen and not of the window: with
        // the client origin at (300, 200), the pixel (200, 80) becomes (500, 280).
        POINT origin = windowing::clientOrigin(*window);
        wheelTurned(connection, *window, event.code, event.before, POINT{origin.x + scaled.x, origin.y + scaled.y});
        break;
    }
    case InputEvent::MOTION:
        pointerMoved(connection, *window, event.before, scaled.x, scaled.y);
        break;
    case InputEvent::LEAVE:
        pointerLeft(connection, *window, event.before);
        break;
    case InputEvent::FOCUS:
        focusChanged(connection, *window, event.down);
        break;
    default:
        break;
    }
}

} // namespace tessera::platform::wayland
