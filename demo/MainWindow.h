#pragma once

#include <tessera/gui/Geometry.h>
#include <tessera/gui/Window.h>

namespace tessera::demo {

// The demonstration's one window: "Tessera", 600 × 500, at least 256 × 256, with the icon of
// data/tessera.png when the run folder has it. Closing it ends the program.
class MainWindow : public gui::Window {
    TESSERA_CLASS(gui::Window, "MainWindow")

public:
    MainWindow();
    // The same window opened at another size.
    explicit MainWindow(const gui::Size& size);

    // Runs on the window's thread: asks the application to quit, which closes the window; closes it itself
    // when no application loop can take the request.
    bool closeRequested() override;

    // Sets the window's icon from a PNG file; false, keeping the icon, when it cannot be read.
    bool setIconFromFile(const char* path);

    // The icon the demo's generator paints, relative to the run folder.
    static constexpr const char* ICON_FILE = "data/tessera.png";
};

} // namespace tessera::demo
