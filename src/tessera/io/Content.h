#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <cstdint>

namespace tessera::io {

class InputStream;

// The whole remaining content of a stream in one buffer, terminated by a 0 byte so that text can be used
// as a C string. Usually a local: created, loaded once, used, destroyed.
class Content : public Object {
    TESSERA_CLASS(Object, "Content")

public:
    Content() = default;
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;
    ~Content() override;

    // Reads what the stream says is available. The length is what was really read, which a stream that
    // ends early makes shorter; the 0 byte follows it. Loading again replaces the previous content.
    void load(InputStream* stream);

    // Null before loading.
    const char* getData() const { return data; }
    // The loaded bytes, NUL-terminated; null before loading.
    char* getData() { return data; }
    // Bytes loaded, without the terminating NUL.
    std::uint32_t getLength() const { return length; }

private:
    void discard();

    char* data = nullptr;
    std::uint32_t length = 0;
};

} // namespace tessera::io
