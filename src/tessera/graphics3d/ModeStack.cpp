/*
 * Switches between raster modes and skips a mode that is already current.
 */
#include <tessera/graphics3d/ModeStack.h>

#include <tessera/graphics3d/Mode.h>

namespace tessera::graphics3d {

void ModeStack::set(Mode* mode)
{
    if (!mode || mode == current)
        return;
    Mode* previous = current;
    current = mode;
    // unapply comes first, so that the old mode cannot undo state the new one has sent.
    if (previous)
        previous->unapply();
    mode->apply();
}

void ModeStack::remove(const Mode* mode)
{
    if (current == mode)
        current = nullptr;
}

} // namespace tessera::graphics3d
