#pragma once

#include <tessera/container/Array.h>
#include <tessera/object/Object.h>
#include <tessera/types/String.h>

namespace tessera::io {
class File;
}

namespace tessera::freetype {

class Descriptor;
class Font;

// Finds the font files of a directory and picks the best of them for a request. Every file is offered to
// FreeType once during the scan; the ones it reads are recorded with their family and style in lower case.
// A factory is used by one thread at a time; FreeType itself is shared under the FreeType lock.
class FontFactory : public Object {
    TESSERA_CLASS(Object, "FontFactory")

public:
    // One readable font file: the path as opened, and the face's style and family in lower case (the
    // style is empty when the face has none).
    struct FontInfo {
        // The path as opened.
        String file;
        // The face's style in lower case; empty when it has none.
        String style;
        // The face's family in lower case.
        String family;
    };

    // Scans the current directory.
    FontFactory();
    FontFactory(const FontFactory&) = delete;
    FontFactory& operator=(const FontFactory&) = delete;

    // Replaces the font list by the readable files of the directory; subdirectories are not entered.
    void scan(const String& directory);

    // Records the file if FreeType can open it as a face; false (nothing recorded) otherwise.
    bool addFile(const String& fileName);

    // Builds a font (count 1, owned by the caller) from the best match: 100 for the family, 50 for the
    // style, both compared without letter case; among equal scores the font listed last wins. A request
    // for an upright regular style ("regular", the descriptor's default, "book", "normal", "roman",
    // "plain") gives 25 more to the family's face of such a style, so that "DejaVu Sans" answers its
    // "Book" face rather than whichever of its faces was listed last. A family nothing matches still
    // answers a font (by style, else the last listed). Throws NoMatchException, naming the folder, the
    // family and the style, when no font is recorded; the file's IOException when it cannot be reopened;
    // FreetypeException when FreeType rejects it and FormatException when it yields no font.
    Font* createFont(const Descriptor& descriptor);

    // The folder of the last scan.
    const String& getDirectory() const { return directory; }
    // The readable font files found.
    const Array<FontInfo>& getFonts() const { return fonts; }

private:
    bool addFace(const String& fileName, io::File& file);
    const FontInfo* bestMatch(const Descriptor& descriptor) const;

    String directory;
    Array<FontInfo> fonts;
};

} // namespace tessera::freetype
