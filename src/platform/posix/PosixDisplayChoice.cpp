/*
 * Settles once per process which display back end to use. A selection made before the first
 * chosenDisplay() call wins, then the environment, then the first built-in choice. That first call
 * fixes the answer, and one lock guards both the name and the flag.
 */
#include <platform/Display.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace tessera::platform {

namespace {

// TESSERA_DISPLAY_CHOICES comes from the build: the back ends it holds, the default first.
constexpr const char* choices = TESSERA_DISPLAY_CHOICES;

bool isChoice(const char* name)
{
    std::size_t length = std::strlen(name);
    for (const char* at = choices; *at;) {
        const char* end = std::strchr(at, ',');
        std::size_t size = end ? std::size_t(end - at) : std::strlen(at);
        // Whole entries must match: in "wayland,x11" the name "way" fails, since 3 is not 7. An
        // empty name matches nothing.
        if (size == length && std::strncmp(at, name, length) == 0 && length > 0)
            return true;
        if (!end)
            break;
        at = end + 1;
        while (*at == ' ')
            ++at;
    }
    return false;
}

bool isSet(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && *value;
}

std::mutex choiceLock;
std::string chosen;
bool fixed = false;

} // namespace

const char* displayChoices()
{
    return choices;
}

bool selectDisplay(const char* name)
{
    if (!name || !isChoice(name))
        return false;
    std::lock_guard guard(choiceLock);
    // Once fixed, only the name already in use succeeds.
    if (fixed)
        return chosen == name;
    chosen = name;
    return true;
}

const char* chosenDisplay()
{
    std::lock_guard guard(choiceLock);
    if (!fixed) {
        fixed = true;
        if (chosen.empty()) {
            const char* setting = std::getenv("TESSERA_PLATFORM");
            if (setting && *setting)
                chosen = setting;
            // A Wayland session with no X server beside it is a Wayland one.
            else if (isChoice("wayland") && isSet("WAYLAND_DISPLAY") && !isSet("DISPLAY"))
                chosen = "wayland";
            else
                chosen = std::string(choices, std::strcspn(choices, ","));
        }
    }
    // The pointer outlives the lock because the string no longer changes once fixed.
    return chosen.c_str();
}

} // namespace tessera::platform
