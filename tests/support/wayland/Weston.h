#pragma once

#include "../TempFolder.h"

#include <memory>
#include <string>

namespace tessera::test {

// A Wayland compositor of the test's own: weston with the desktop shell, listening on a private socket in a
// runtime folder of its own. Its headless back end renders with no display and has no input devices; its
// X11 back end shows its output as a window of the X display (DISPLAY) at the screen's origin and takes its
// input from there, so that XTest drives the compositor's seat.
class Weston {
public:
    enum class Backend { headless, x11 };
    static constexpr int outputWidth = 1024;
    static constexpr int outputHeight = 768;
    // The X11 back end's output, smaller than the screen so that the pointer can come in from outside.
    static constexpr int x11OutputWidth = 640;
    static constexpr int x11OutputHeight = 480;

    // Why a compositor cannot be started here (weston is not installed), or empty.
    static std::string unavailable();

    // Starts it and waits (bounded) until its socket answers; `started()` says whether it did. The headless
    // back end's output has the integer scale given (its mode stays outputWidth x outputHeight pixels).
    // The X11 back end's output is x11OutputWidth x x11OutputHeight unless a size is given.
    explicit Weston(Backend backend = Backend::headless, int scale = 1, int width = 0, int height = 0);
    // Ends it, if it still runs.
    ~Weston();
    Weston(const Weston&) = delete;
    Weston& operator=(const Weston&) = delete;

    bool started() const { return running; }
    // What went wrong when it did not start, with its log.
    const std::string& failure() const { return why; }
    const std::string& socket() const { return name; }
    std::string runtimeFolder() const { return folder->path(); }

    // Sets WAYLAND_DISPLAY and XDG_RUNTIME_DIR so that this process and its children reach it.
    void exportToEnvironment() const;
    // Where the compositor shows the top-level window of the title, in its global coordinates (surface
    // units), as its scene graph tells (weston-debug); false when it shows none of that title.
    struct Extent {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };
    bool findWindow(const std::string& title, Extent& extent) const;
    // The same for a surface of this process by its protocol id (a view's subsurface too).
    bool findSurface(unsigned int id, Extent& extent) const;
    // The same for the cursor surface this process shows at the pointer; false while it shows none.
    bool findCursor(Extent& extent) const;
    // The compositor's scene graph as weston-debug prints it.
    std::string sceneGraph() const;
    // The compositor the process's windows went to (the last one exported), or null.
    static Weston* current();

    // Ends the compositor now, as a crash would (SIGKILL), and waits for it.
    void kill();

private:
    static bool extentAfter(const std::string& graph, std::size_t at, Extent& extent);

    std::unique_ptr<TempFolder> folder;
    std::string name;
    std::string why;
    int processId = -1;
    bool running = false;
};

} // namespace tessera::test
