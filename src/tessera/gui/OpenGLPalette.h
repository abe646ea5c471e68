#pragma once

#include <platform/DeviceContext.h>
#include <platform/PixelFormat.h>

#include <cstddef>

// The logical palette of an OpenGL view on a palette display, as a pure function of the pixel format, so
// that it is known without such a display.
namespace tessera::gui {

// Whether the format draws through a palette (it asks for one, or it is a colour-index format).
bool needsPalette(const platform::PIXELFORMATDESCRIPTOR& format);

// 2^colour bits entries (at most 256), starting from the system palette's entries. A colour-index format
// gets black, red, green and blue first; an RGBA format gets the colour ramp of its channel bits and
// shifts (a channel without bits stays 0).
platform::LOGPALETTE makePalette(const platform::PIXELFORMATDESCRIPTOR& format,
                                 const platform::PALETTEENTRY* systemEntries, std::size_t systemCount);

} // namespace tessera::gui
