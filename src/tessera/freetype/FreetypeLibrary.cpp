#include <tessera/freetype/FreetypeLibrary.h>

namespace tessera::freetype {

FreetypeLibrary& FreetypeLibrary::instance()
{
    static FreetypeLibrary library;
    return library;
}

FreetypeLibrary::FreetypeLibrary()
{
    // A failed initialisation leaves the handle null; every FT_Open_Face then fails, so no font is found.
    if (FT_Init_FreeType(&handle) != 0)
        handle = nullptr;
}

FreetypeLibrary::~FreetypeLibrary()
{
    if (handle)
        FT_Done_FreeType(handle);
}

} // namespace tessera::freetype
