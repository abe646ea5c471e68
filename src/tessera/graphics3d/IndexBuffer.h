#pragma once

#include <tessera/graphics3d/BufferFunctions.h>
#include <tessera/graphics3d/Resource.h>

namespace tessera::graphics3d {

// Indices of 1, 2 or 4 bytes in an OpenGL buffer object (element-array target) or in client memory.
// Created, locked, written and destroyed on the thread whose OpenGL context is current.
class IndexBuffer : public Resource {
    TESSERA_CLASS(Resource, "IndexBuffer")

public:
    // A new buffer (count 1), or null when the storage cannot be made or the element size is not 1, 2 or 4.
    static IndexBuffer* create(unsigned elementSize, unsigned count, int usageCode);
    ~IndexBuffer() override;

    // The indices, or null when the driver cannot map the buffer.
    void* lock(int mode);
    // Ends a lock.
    void unlock();
    // Copies n indices from source to index first.
    void write(unsigned first, const void* source, unsigned n);

    // Bytes per index: 1, 2 or 4.
    unsigned getElementSize() const { return elementSize; }
    // Indices held.
    unsigned getCount() const { return count; }
    // The GL usage hint, 0 for client memory.
    unsigned getUsage() const { return usage; }
    // The buffer object, 0 for client memory.
    unsigned getBufferId() const { return storage.bufferId; }
    // GL_UNSIGNED_BYTE, GL_UNSIGNED_SHORT or GL_UNSIGNED_INT.
    unsigned getGlType() const { return glType; }
    // Whether the indices are locked.
    bool isLocked() const { return storage.locked; }
    // Client memory, or the mapped indices while locked.
    void* getData() const { return storage.data; }

private:
    IndexBuffer(unsigned elementSize, unsigned count, unsigned usage);

    unsigned elementSize = 0;
    unsigned count = 0;
    BufferStorage storage{GL_ELEMENT_ARRAY_BUFFER, &BufferFunctions::forIndices};
    unsigned usage = 0;
    unsigned glType = 0;
};

} // namespace tessera::graphics3d
