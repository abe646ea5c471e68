#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace tessera::io {
class File;
}

namespace tessera::freetype {

// Face 0 of a font file opened through FreeType's stream interface: FreeType reads the file through seek
// and read calls, never loading it whole. The caller holds the FreeType lock for the face's whole life;
// the file must outlive the face.
class FreetypeFace {
public:
    // Opens the file as a face through a stream of the file; isOpen tells whether it worked.
    explicit FreetypeFace(io::File& file);
    ~FreetypeFace();
    FreetypeFace(const FreetypeFace&) = delete;
    FreetypeFace& operator=(const FreetypeFace&) = delete;

    // Whether FreeType opened the face.
    bool isOpen() const { return face != nullptr; }
    // The FreeType face, or null.
    FT_Face get() const { return face; }
    // The FreeType face's fields.
    FT_Face operator->() const { return face; }

private:
    static unsigned long read(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count);
    static void close(FT_Stream stream);

    // FreeType keeps a pointer to this record until FT_Done_Face, so the face object never moves.
    FT_StreamRec stream{};
    FT_Face face = nullptr;
};

} // namespace tessera::freetype
