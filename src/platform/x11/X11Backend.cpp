/*
 * Gathers the X11 display functions and the GLX context functions into one constant table, through
 * which the rest of the windowing code can reach them without naming either. The table is built on
 * the first call and the same object is returned each time.
 */
#include "../glx/GlxPixelFormat.h"
#include "X11Clipboard.h"
#include "X11InputMethod.h"
#include "X11Window.h"

namespace tessera::platform::windowing {

// X windows on Xlib with GLX contexts.
const Backend& x11Backend()
{
    // The entries are matched to the fields by position, not by name. An entry added or moved here
    // needs the same change in DisplayEntries or ContextEntries, since two neighbours with the
    // same signature could be swapped without a compile error.
    static const Backend table{
        "x11",
        DisplayEntries{
            &x11::Connection::connect,
            &x11::drain,
            &x11::flush,
            &x11::screenSize,
            &x11::createSurface,
            &x11::destroySurface,
            &x11::mapSurface,
            &x11::configureSurface,
            &x11::setTitle,
            &x11::setSizeLimits,
            &x11::askFullScreen,
            &x11::isPointerInside,
            &x11::queryInput,
            &x11::characterKeyName,
            &x11::setClipboardText,
            &x11::getClipboardText,
            &x11::isSurfaceGone,
            &x11::setIcons,
            &x11::showCursor,
            &x11::capturePointer,
            &x11::monitors,
            &x11::holdPointer,
            &x11::setCompositionInWindow,
            &x11::getCompositionText,
            &x11::setCompositionCaret,
        },
        ContextEntries{
            &glx::loadFormats,
            &glx::applyFormat,
            &glx::createContext,
            &glx::createContextWith,
            &glx::makeCurrent,
            &glx::releaseCurrent,
            &glx::swapBuffers,
            &glx::setSwapInterval,
            &glx::getSwapInterval,
            &glx::destroyContext,
        },
    };
    // The reference stays valid after the call because the table has static storage.
    return table;
}

} // namespace tessera::platform::windowing
