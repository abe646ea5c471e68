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

    // Reads the stream until it answers 0, or until limit bytes have come: what it says is available is
    // only the first guess, so pipes and devices (which report nothing available) are read whole too. The
    // length is what was really read; the 0 byte follows it. Loading again replaces the previous content.
    void load(InputStream* stream, std::uint32_t limit = 0xFFFFFFFF);

    // Null before loading.
    const char* getData() const { return data; }
    char* getData() { return data; }
    std::uint32_t getLength() const { return length; }

private:
    void discard();

    char* data = nullptr;
    std::uint32_t length = 0;
};

} // namespace tessera::io
