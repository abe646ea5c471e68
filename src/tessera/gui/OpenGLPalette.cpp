/*
 * Turns a pixel format into palette entries without touching a device: the colour bits give the
 * entry count, and the copied system colours remain only where the format's own entries do not
 * overwrite them.
 */
#include <tessera/gui/OpenGLPalette.h>

#include <algorithm>

namespace tessera::gui {

using namespace platform;

namespace {

// 2^bits entries, at most 256.
std::size_t entryCount(int colourBits)
{
    return colourBits >= 8 ? 256 : std::size_t(1) << colourBits;
}

// One channel of entry i: its bits scaled to 0..255.
BYTE channel(std::size_t i, int shift, int bits)
{
    if (bits <= 0)
        return 0;
    unsigned int top = (1u << std::min(bits, 8)) - 1;
    // Entry numbers stay below 256, so a large shift leaves nothing. With 3 bits at shift 2, entry
    // 20 gives (20 >> 2) & 7 = 5, and 5 * 255 / 7 = 182.
    std::size_t shifted = shift < 16 ? i >> shift : 0;
    return static_cast<BYTE>((shifted & top) * 255 / top);
}

} // namespace

bool needsPalette(const PIXELFORMATDESCRIPTOR& format)
{
    return (format.dwFlags & PFD_NEED_PALETTE) || format.iPixelType == PFD_TYPE_COLORINDEX;
}

LOGPALETTE makePalette(const PIXELFORMATDESCRIPTOR& format, const PALETTEENTRY* systemEntries, std::size_t systemCount)
{
    LOGPALETTE palette{};
    std::size_t n = entryCount(format.cColorBits);
    palette.palVersion = 0x300;
    palette.palNumEntries = static_cast<WORD>(n);
    // A null systemEntries copies nothing and the entries stay zero. Only a colour-index format
    // keeps these colours, from entry 4 on; the RGBA loop replaces them all.
    std::copy_n(systemEntries, std::min(n, systemEntries ? systemCount : 0), palette.palPalEntry);
    if (format.iPixelType == PFD_TYPE_COLORINDEX) {
        const PALETTEENTRY first[] = {{0, 0, 0, PC_NOCOLLAPSE},
                                      {255, 0, 0, PC_NOCOLLAPSE},
                                      {0, 255, 0, PC_NOCOLLAPSE},
                                      {0, 0, 255, PC_NOCOLLAPSE}};
        std::copy_n(first, std::min<std::size_t>(n, 4), palette.palPalEntry);
        return palette;
    }
    for (std::size_t i = 0; i < n; ++i) {
        palette.palPalEntry[i] = PALETTEENTRY{channel(i, format.cRedShift, format.cRedBits),
                                              channel(i, format.cGreenShift, format.cGreenBits),
                                              channel(i, format.cBlueShift, format.cBlueBits), 0};
    }
    return palette;
}

} // namespace tessera::gui
