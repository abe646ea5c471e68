#include <tessera/freetype/FreetypeFace.h>
#include <tessera/freetype/FreetypeLibrary.h>
#include <tessera/io/File.h>

#include <cstdint>

namespace tessera::freetype {

FreetypeFace::FreetypeFace(io::File& file)
{
    stream.base = nullptr;
    stream.size = file.getSize();
    stream.pos = 0;
    stream.descriptor.pointer = &file;
    stream.read = &FreetypeFace::read;
    stream.close = &FreetypeFace::close;

    FT_Open_Args arguments{};
    arguments.flags = FT_OPEN_STREAM;
    arguments.stream = &stream;
    FT_Library library = FreetypeLibrary::instance().getHandle();
    if (!library || FT_Open_Face(library, &arguments, 0, &face) != 0)
        face = nullptr;
}

FreetypeFace::~FreetypeFace()
{
    if (face)
        FT_Done_Face(face);
}

// FreeType calls this with a count of 0 to seek only; then a non-zero answer reports an error. Nothing
// may be thrown through FreeType's C frames, so a failing file answers an error instead.
unsigned long FreetypeFace::read(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    auto* file = static_cast<io::File*>(stream->descriptor.pointer);
    const unsigned long failure = count == 0 ? 1 : 0;
    if (offset > static_cast<unsigned long>(INT32_MAX) || count > UINT32_MAX)
        return failure;
    try {
        file->seek(static_cast<std::int32_t>(offset), io::File::SEEK_BEGIN);
        return file->read(buffer, static_cast<std::uint32_t>(count));
    } catch (...) {
        return failure;
    }
}

// The file belongs to the caller, who releases it after the face is done.
void FreetypeFace::close(FT_Stream)
{
}

} // namespace tessera::freetype
