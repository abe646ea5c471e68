#pragma once

#include "../TempFolder.h"

#include <memory>
#include <string>

namespace tessera::test {

// A Wayland compositor of the test's own: weston with its headless back end (rendering with no display)
// and the desktop shell, listening on a private socket in a runtime folder of its own. Its output is
// 1024 x 768.
class Weston {
public:
    static constexpr int outputWidth = 1024;
    static constexpr int outputHeight = 768;

    // Why a compositor cannot be started here (weston is not installed), or empty.
    static std::string unavailable();

    // Starts it and waits (bounded) until its socket answers; `started()` says whether it did.
    Weston();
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
    // Ends the compositor now, as a crash would (SIGKILL), and waits for it.
    void kill();

private:
    std::unique_ptr<TempFolder> folder;
    std::string name;
    std::string why;
    int processId = -1;
    bool running = false;
};

} // namespace tessera::test
