#pragma once

#include <tessera/object/Object.h>
#include <tessera/types/String.h>

#include <cstddef>

namespace tessera::graphics3d {

class ParameterFormat;

// A block of parameter values laid out by a ParameterFormat, held in the same allocation as the buffer.
// The format is not counted: it must outlive the buffer.
class ParameterBuffer : public Object {
    TESSERA_CLASS(Object, "ParameterBuffer")

public:
    // Made by ParameterFormat::createBuffer.
    static ParameterBuffer* create(const ParameterFormat& format);

    // The first byte of the parameter block.
    unsigned char* data() { return reinterpret_cast<unsigned char*>(this) + BLOCK_OFFSET; }
    // The first byte of the parameter block.
    const unsigned char* data() const { return reinterpret_cast<const unsigned char*>(this) + BLOCK_OFFSET; }
    // The format the buffer was made from (not counted).
    const ParameterFormat* getFormat() const { return format; }
    // The bytes of the named parameter ("position" holds the model-view matrix), or null, also when the
    // format places it outside the buffer's block.
    void* getParameter(const char* name);

    // Room for the buffer and its block of blockSize bytes in one allocation.
    static void* operator new(std::size_t size, std::size_t blockSize);
    // Frees the allocation of operator new.
    static void operator delete(void* memory);
    // Frees the allocation of a construction that threw.
    static void operator delete(void* memory, std::size_t blockSize);

private:
    ParameterBuffer(const ParameterFormat* format, std::size_t blockSize) : format(format), blockSize(blockSize) {}

    const ParameterFormat* format;
    std::size_t blockSize;

    static const std::size_t BLOCK_OFFSET;
};

} // namespace tessera::graphics3d
