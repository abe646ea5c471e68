#pragma once

#include "../windowing/WindowingInput.h"

#include <cstdint>
#include <string>

struct wl_compositor;
struct wl_registry;
struct wl_shm;

namespace tessera::platform::wayland {

// What the seat's devices did, addressed to one window, as its thread is to turn it into messages.
struct InputEvent {
    // CONFIGURE, CLOSE and COMMIT come from libdecor's frame (WaylandDisplay.cpp): the size asked for in x, y
    // (surface units), `down` when it is the desktop's.
    enum Type { KEY, BUTTON, WHEEL, MOTION, LEAVE, FOCUS, CONFIGURE, CLOSE, COMMIT } type = MOTION;
    std::uintptr_t window = 0;
    int x = 0;
    int y = 0;
    int code = 0;
    int character = -1;
    bool down = false;
    windowing::PointerState before{};
};

// The seat's devices (WaylandInput.cpp), bound as the registry names the seat; their events come on the
// reader's thread.
void bindSeat(wl_registry* registry, std::uint32_t name, std::uint32_t version);
// Queues the event for its window's thread (WaylandDisplay.cpp). Any thread.
void deliverInput(const InputEvent& event);
// Turns the event into the window's messages. Owner thread.
void handleInput(windowing::Connection& connection, const InputEvent& event);
// The clipboard through the seat's data device: the manager bound as the registry names it; the text taken
// with the seat's last input event (the compositor refuses it to a client without the keyboard), and the
// selection's text read within the time-out (milliseconds), `flush` sending the request. Any thread.
void bindDataDeviceManager(wl_registry* registry, std::uint32_t name, std::uint32_t version);
bool setClipboard(const std::string& text);
bool readClipboard(std::string& text, unsigned int timeout, void (*flush)());
// The key codes of the seat's keyboard by virtual key; the generation counts the keyboard's mappings.
std::uint64_t keyMapGeneration();
void fillKeyMap(windowing::KeyMap& map);
// The label of the key (an evdev key code) in the keyboard's layout: its capital character in UTF-8 where
// it types one, else its symbol's name; empty for none. Any thread.
std::string keyLabel(unsigned int keycode);
// The cursor shown while the pointer is in the window (a theme's shape, the program's picture or none),
// and the window's going. Any thread.
void showCursor(std::uintptr_t window, const windowing::IconImage& cursor);
void forgetWindow(std::uintptr_t window);
// The globals the seat draws its cursors with (WaylandDisplay.cpp).
wl_compositor* processCompositor();
wl_shm* processShm();
// The window the pointer is in, or 0.
std::uintptr_t pointerWindow();

} // namespace tessera::platform::wayland
