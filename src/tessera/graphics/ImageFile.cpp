/*
 * Turns a path into an image by asking the registered translators in turn and letting the first
 * one that identifies the file read it. Each read opens the file, copies the factory list and
 * makes new translators from it, so the list behind its mutex is the only state that calls share.
 * Errors derived from Exception, from opening through decoding, end in one handler that puts the
 * path before the message and keeps the class where it is a listed one.
 */
#include <tessera/graphics/ImageFile.h>

#include <tessera/graphics/TranslatorDDS.h>
#include <tessera/graphics/TranslatorJPG.h>
#include <tessera/graphics/TranslatorPNG.h>
#include <tessera/io/DiskFullException.h>
#include <tessera/io/FileExistsException.h>
#include <tessera/io/FileInputStream.h>
#include <tessera/io/FileNotFoundException.h>
#include <tessera/io/FileOpenException.h>
#include <tessera/io/FileReadException.h>
#include <tessera/io/FileSeekException.h>
#include <tessera/io/FileWriteException.h>
#include <tessera/io/IllegalPositionModeException.h>
#include <tessera/io/SystemFile.h>
#include <tessera/io/TranslatorFormatException.h>
#include <tessera/object/Pointer.h>

#include <cstring>
#include <mutex>
#include <typeinfo>
#include <vector>

namespace tessera::graphics {

namespace {

template <typename T>
io::Translator<Image>* make()
{
    return new T();
}

std::mutex registryLock;

// A function-local static is built on first use, so a call made while other globals are still
// being constructed finds the three built-in factories in place. Callers hold registryLock while
// they touch the vector.
std::vector<ImageFile::TranslatorFactory>& registry()
{
    static std::vector<ImageFile::TranslatorFactory> factories{&make<TranslatorDDS>, &make<TranslatorJPG>,
                                                               &make<TranslatorPNG>};
    return factories;
}

// Returns a copy: the mutex is free again while translators do their file work, and a push_back on
// another thread cannot move the elements under the loop in readOpen.
std::vector<ImageFile::TranslatorFactory> registered()
{
    std::lock_guard<std::mutex> guard(registryLock);
    return registry();
}

// Throws an exception of the error's own class whose message is text, when the class is one of these.
template <typename... Families>
void rethrowAs(const Exception& error, const String& text)
{
    ((typeid(error) == typeid(Families) ? throw Families(text) : void()), ...);
}

[[noreturn]] void rethrowWithPath(const Exception& error, const String& path)
{
    // Messages that already name the file (failures without a system text of their own) stay as they are.
    const String message = error.toString();
    const bool named = std::strstr(message.getText(), path.getText()) != nullptr;
    const String text = named ? message : path + ": " + message;
    // Exact types are compared, so the order of this list does not matter, and a subclass that is
    // not listed falls through to the plain Exception below.
    rethrowAs<io::FileNotFoundException, io::FileOpenException, io::FileReadException, io::FileSeekException,
              io::FileWriteException, io::FileExistsException, io::DiskFullException, io::IllegalPositionModeException,
              io::IOException, io::TranslatorFormatException, io::TranslatorException>(error, text);
    // Another family: the caller still learns which file it was about, as a plain Exception.
    throw Exception(text);
}

Image* readOpen(io::SystemFile& file, const String& path)
{
    for (ImageFile::TranslatorFactory factory : registered()) {
        // The pointer takes over the factory's count, so the translator is released whether it
        // declines, reads or throws.
        auto translator = Pointer<io::Translator<Image>>::adopt(factory());
        if (!translator->identify(&file))
            continue;
        Image* image = translator->read(file.getInputStream(), -1);
        if (!image)
            throw io::TranslatorFormatException("the translator that identified it read nothing");
        return image;
    }
    throw io::TranslatorFormatException("not a picture in a format any image translator reads");
}

} // namespace

Image* ImageFile::read(const String& path)
{
    try {
        auto file = Pointer<io::SystemFile>::adopt(
            io::SystemFile::open(path, io::SystemFile::READ | io::SystemFile::SHARE_READ | io::SystemFile::REGULAR));
        return readOpen(*file, path);
    } catch (const Exception& error) {
        rethrowWithPath(error, path);
    }
}

void ImageFile::addTranslator(TranslatorFactory factory)
{
    std::lock_guard<std::mutex> guard(registryLock);
    std::vector<TranslatorFactory>& factories = registry();
    // Factories are compared by address; keeping the first entry also keeps its place in the order
    // of asking.
    for (TranslatorFactory known : factories)
        if (known == factory)
            return;
    factories.push_back(factory);
}

} // namespace tessera::graphics
