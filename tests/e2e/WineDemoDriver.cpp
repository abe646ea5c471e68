// Drives the running demonstration under Wine from outside, through the input driver's Win32 side, for
// wine-demo-test: the X side of the display (screenshots) stays with the script.
// Usage: tessera-wine-demo-driver find              waits for the window "Tessera", prints where its client
//                                                   area is on the screen and its view's size: x y w h vw vh
//        tessera-wine-demo-driver drag X0 Y0 X1 Y1  a left drag between two client points
//        tessera-wine-demo-driver close             the system's close request
// Exit code 0 when done, 1 when the window is not there, 2 for a wrong command line.
#include "support/InputDriver.h"

#include <platform/win32/Win32Api.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using tessera::test::InputDriver;

::HWND findDemo(std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        if (::HWND window = ::FindWindowW(nullptr, L"Tessera"); window && ::IsWindowVisible(window))
            return window;
        if (std::chrono::steady_clock::now() >= deadline)
            return nullptr;
        std::this_thread::sleep_for(50ms);
    }
}

tessera::platform::HWND portable(::HWND window)
{
    return tessera::platform::win32::handle_cast<tessera::platform::HWND>(window);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command != "find" && command != "drag" && command != "close") {
        std::fprintf(stderr, "usage: tessera-wine-demo-driver find | drag X0 Y0 X1 Y1 | close\n");
        return 2;
    }
    if (command == "drag" && argc != 6) {
        std::fprintf(stderr, "tessera-wine-demo-driver: drag wants two client points\n");
        return 2;
    }
    ::HWND window = findDemo(command == "find" ? 30s : 2s);
    if (!window) {
        std::fprintf(stderr, "tessera-wine-demo-driver: no window \"Tessera\"\n");
        return 1;
    }
    InputDriver input;
    if (command == "find") {
        InputDriver::Geometry client = input.geometry(portable(window));
        ::POINT origin{0, 0};
        ::ClientToScreen(window, &origin);
        // The view: the demo's one child window.
        InputDriver::Geometry view{};
        if (::HWND child = ::GetWindow(window, GW_CHILD))
            view = input.geometry(portable(child));
        std::printf("%ld %ld %d %d %d %d\n", static_cast<long>(origin.x), static_cast<long>(origin.y), client.width,
                    client.height, view.width, view.height);
        return 0;
    }
    if (command == "close") {
        input.requestClose(portable(window));
        return 0;
    }
    const int x0 = std::atoi(argv[2]);
    const int y0 = std::atoi(argv[3]);
    const int x1 = std::atoi(argv[4]);
    const int y1 = std::atoi(argv[5]);
    // In steps, as a hand moves, so that the view sees the motion and not only its end.
    input.movePointer(portable(window), x0, y0);
    std::this_thread::sleep_for(100ms);
    input.button(1, true);
    const int steps = 20;
    for (int i = 1; i <= steps; ++i) {
        input.movePointer(portable(window), x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        std::this_thread::sleep_for(15ms);
    }
    input.button(1, false);
    return 0;
}
