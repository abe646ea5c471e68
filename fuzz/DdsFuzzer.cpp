// libFuzzer target: TranslatorDDS::read over arbitrary bytes. Any outcome but an image chain whose pixels
// all lie in its own memory, or a TranslatorFormatException, is a failure.

#include "MemoryInputStream.h"

#include <tessera/graphics/TranslatorDDS.h>
#include <tessera/io/TranslatorFormatException.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One translator for the whole run, as a caller reading file after file would keep it.
    static tessera::graphics::TranslatorDDS translator;
    tessera::fuzz::MemoryInputStream stream(data, size);
    try {
        tessera::graphics::Image* chain = translator.read(&stream, -1);
        if (!chain)
            std::abort();
        volatile unsigned sum = tessera::fuzz::touchPixels(chain);
        (void)sum;
        chain->release();
    } catch (const tessera::io::TranslatorFormatException&) {
    }
    return 0;
}
