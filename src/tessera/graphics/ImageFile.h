#pragma once

#include <tessera/graphics/Image.h>
#include <tessera/io/Translator.h>
#include <tessera/types/String.h>

namespace tessera::graphics {

// Reads a picture file in one call, whatever its format: each translator registered here is asked
// whether it identifies the file (DDS, JPEG and PNG are registered from the start), and the first that
// does reads it whole.
//
// Errors say which file they are about: the IOException of opening or reading it and the
// TranslatorException of decoding it come with the same class and the path before their message
// ("data/sky.dds: The system cannot find the file specified."); a file no translator identifies is a
// TranslatorFormatException. A directory and a pipe are refused as they are opened: only regular files
// are read.
//
// Threads: read may be called on any thread; each call makes translators of its own. Registering
// is locked too, and counts for the reads that start afterwards.
class ImageFile {
public:
    // Makes a new translator (count 1, owned by the caller).
    using TranslatorFactory = io::Translator<Image>* (*)();

    // The picture in the file at path: a new image (count 1, owned by the caller), a chain for files
    // with mipmaps or cube faces.
    static Image* read(const String& path);
    // Adds a translator for read to ask, after those registered before it; the same factory twice counts
    // once.
    static void addTranslator(TranslatorFactory factory);
};

} // namespace tessera::graphics
