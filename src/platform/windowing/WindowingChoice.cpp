/*
 * Finds the back end for the chosen display name among those compiled into this build. The lookup
 * runs again on every call and stores no result, so the answer follows whatever chosenDisplay
 * returns at that moment.
 */
#include "WindowingBackend.h"

#include <platform/Display.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace tessera::platform::windowing {

namespace {

const Backend* byName(const char* name)
{
#ifdef TESSERA_WITH_X11
    if (std::strcmp(name, x11Backend().name) == 0)
        return &x11Backend();
#endif
#ifdef TESSERA_WITH_HEADLESS
    if (std::strcmp(name, headlessBackend().name) == 0)
        return &headlessBackend();
#endif
#ifdef TESSERA_WITH_WAYLAND
    if (std::strcmp(name, waylandBackend().name) == 0)
        return &waylandBackend();
#endif
    return nullptr;
}

// Said once: every window of the process fails, and the first failure tells why.
void reportUnknown(const char* name)
{
    static std::atomic<bool> reported{false};
    // The exchange sets the flag and returns its old value in one step, so when two threads fail
    // at the same time, one sees false and prints while the other returns.
    if (reported.exchange(true))
        return;
    std::string text = "TESSERA_PLATFORM is \"" + std::string(name) +
                       "\", a display this build does not hold; the choices are: " + displayChoices() + ".\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace

const Backend* backend()
{
    const char* name = chosenDisplay();
    const Backend* chosen = byName(name);
    if (!chosen)
        reportUnknown(name);
    return chosen;
}

} // namespace tessera::platform::windowing
