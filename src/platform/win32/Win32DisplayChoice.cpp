#include <platform/Display.h>

#include <cstring>

namespace tessera::platform {

// One back end: the system's own windows.
const char* displayChoices()
{
    return "win32";
}

bool selectDisplay(const char* name)
{
    return name && std::strcmp(name, "win32") == 0;
}

const char* chosenDisplay()
{
    return "win32";
}

} // namespace tessera::platform
