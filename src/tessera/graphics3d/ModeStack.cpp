#include <tessera/graphics3d/ModeStack.h>

#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/Mode.h>

namespace tessera::graphics3d {

void ModeStack::set(Mode* mode)
{
    if (!mode || mode == current)
        return;
    // Refused before anything changes, so that the stack still says what GL holds.
    if (mode->needsFixedPipeline())
        Context::requireFixedPipeline(mode->getClassName().getText());
    Mode* previous = current;
    current = mode;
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
