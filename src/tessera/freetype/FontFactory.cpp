/*
 * Keeps a list of the readable font files of one folder and turns a request for a family and style
 * into a built font. A scan opens each entry that is not a folder, copies its names in lower case
 * under the FreeType lock and closes it again, so the list holds paths and names but no open file.
 * A request scores that list, reopens the winner's file and hands it to Font::build. A scan
 * replaces the list, so a pointer into it lasts only until the next change.
 */
#include <tessera/freetype/Descriptor.h>
#include <tessera/freetype/Font.h>
#include <tessera/freetype/FontFactory.h>
#include <tessera/freetype/FormatException.h>
#include <tessera/freetype/FreetypeFace.h>
#include <tessera/freetype/FreetypeLibrary.h>
#include <tessera/freetype/NoMatchException.h>
#include <tessera/io/Directory.h>
#include <tessera/io/SystemFile.h>
#include <tessera/object/Pointer.h>

#include <platform/Directory.h>

#include <new>

namespace tessera::freetype {

namespace {

constexpr std::uint32_t FILE_ATTRIBUTE_DIRECTORY = 0x10;
// Family outweighs style: a face of the right family in another style (100) beats another family's
// exact style (50).
constexpr int FAMILY_SCORE = 100;
constexpr int STYLE_SCORE = 50;
// Families name their upright regular face differently ("Book", "Roman"); within the family asked for,
// such a face stands in for a request of "regular", below a face that matches the style exactly.
constexpr int UPRIGHT_SCORE = 25;

// Compares exactly, so the style must already be in lower case.
bool isUprightRegular(const String& style)
{
    for (const char* name : {"regular", "book", "normal", "roman", "plain"})
        if (style == name)
            return true;
    return false;
}

bool endsWithSeparator(const String& text)
{
    // The length test comes first, since an empty text has no last character to index.
    return text.getLength() > 0 && platform::isPathSeparator(text.getText()[text.getLength() - 1]);
}

// Holds the one reference that SystemFile::open hands out. Only regular files: FreeType's reads of a pipe
// or device could block for good. Shared for reading: fonts are read by many programs at once.
Pointer<io::SystemFile> openForReading(const String& fileName)
{
    return Pointer<io::SystemFile>::adopt(
        io::SystemFile::open(fileName, io::SystemFile::READ | io::SystemFile::SHARE_READ | io::SystemFile::REGULAR));
}

} // namespace

FontFactory::FontFactory()
{
    scan(".");
}

void FontFactory::scan(const String& path)
{
    directory = path;
    // An empty path stays empty and the pattern below becomes "*"; "fonts" gains a separator, so
    // that the pattern and the file names can be appended directly.
    if (directory.getLength() > 0 && !endsWithSeparator(directory)) {
        const char separator[] = {platform::pathSeparator(), '\0'};
        directory.append(separator);
    }
    fonts.setSize(0);
    io::Directory listing;
    listing.list(directory + "*");
    for (std::uint32_t i = 0; i < listing.getCount(); ++i) {
        const io::DirectoryNode& entry = listing[i];
        if ((entry.getAttributes() & FILE_ATTRIBUTE_DIRECTORY) == 0)
            addFile(directory + entry.getName());
    }
}

bool FontFactory::addFile(const String& fileName)
{
    Pointer<io::SystemFile> file;
    try {
        file = openForReading(fileName);
    } catch (...) {
        return false;
    }
    try {
        return addFace(fileName, *file);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool FontFactory::addFace(const String& fileName, io::File& file)
{
    FreetypeLibrary::Lock lock;
    FontInfo info;
    {
        // The inner block closes the face while the lock is still held. The names are copied out
        // before that because their memory belongs to the face, and either of them may be null.
        FreetypeFace face(file);
        if (!face.isOpen())
            return false;
        info.file = fileName;
        info.family = String(face->family_name ? face->family_name : "").toLowerCase();
        info.style = String(face->style_name ? face->style_name : "").toLowerCase();
    }
    fonts.pushBack(info);
    return true;
}

const FontFactory::FontInfo* FontFactory::bestMatch(const Descriptor& descriptor) const
{
    const String family = descriptor.family.toLowerCase();
    const String style = descriptor.style.toLowerCase();
    const FontInfo* best = nullptr;
    int maximum = 0;
    const bool uprightWanted = isUprightRegular(style);
    for (const FontInfo& info : fonts) {
        const bool familyMatches = info.family == family;
        int score = (familyMatches ? FAMILY_SCORE : 0) + (info.style == style ? STYLE_SCORE : 0);
        if (familyMatches && uprightWanted && info.style != style && isUprightRegular(info.style))
            score += UPRIGHT_SCORE;
        // Starting from 0 with >= lets even a score of 0 win, so null comes back only for an empty
        // list. For family "a" and style "regular", a face "a"/"book" scores 125, "a"/"bold" 100
        // and "b"/"regular" 50.
        if (score >= maximum) {
            best = &info;
            maximum = score;
        }
    }
    return best;
}

Font* FontFactory::createFont(const Descriptor& descriptor)
{
    const FontInfo* best = bestMatch(descriptor);
    if (!best)
        throw NoMatchException(String("no readable font file in \"") + directory + "\" for family \"" +
                               descriptor.family + "\", style \"" + descriptor.style + "\"");
    Pointer<io::SystemFile> file;
    try {
        file = openForReading(best->file);
    } catch (const std::bad_alloc&) {
        throw FormatException();
    }
    Font* font = Font::build(descriptor, *file);
    if (!font)
        throw FormatException();
    return font;
}

} // namespace tessera::freetype
