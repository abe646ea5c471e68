/*
 * Holds one module handle for the whole process in an atomic, null until setInstance stores one.
 */
#include <tessera/gui/Instance.h>

#include <atomic>

namespace tessera::gui {

namespace {

std::atomic<platform::HINSTANCE> moduleInstance{nullptr};

} // namespace

platform::HINSTANCE getInstance()
{
    return moduleInstance.load();
}

void setInstance(platform::HINSTANCE instance)
{
    moduleInstance.store(instance);
}

} // namespace tessera::gui
