#pragma once

#include <tessera/container/Chain.h>
#include <tessera/object/Object.h>
#include <tessera/object/PropertyList.h>
#include <tessera/types/String.h>

namespace tessera::io {

class File;
class InputStream;
class OutputStream;

// Turns the bytes of a file into objects of type T (and back, for translators that write). Translators
// can be kept in a Chain; one destroyed while linked leaves its chain.
template <typename T>
class Translator : public Object, public Chainable<Translator<T>> {
    TESSERA_CLASS(Object, "Translator")

public:
    // A new object (count 1, owned by the caller). `length` is how many bytes the caller allows, -1 for
    // up to the end of the stream.
    virtual T* read(InputStream* stream, int length) = 0;
    // Writes the object in this translator's format; false when the translator does not write.
    virtual bool write(OutputStream* stream, T* object) = 0;
    // Whether the file holds this translator's format; the file position is left where it was.
    virtual bool identify(File* file) = 0;
    // A new, empty list of the translator's settings (count 1).
    virtual PropertyList* createPropertyList() { return new PropertyList(); }
    // Takes settings from a list; the translators of the system have none.
    virtual void setPropertyList(PropertyList* /*properties*/) {}
};

} // namespace tessera::io
