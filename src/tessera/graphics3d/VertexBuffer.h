#pragma once

#include <tessera/graphics3d/Binding.h>
#include <tessera/graphics3d/BufferFunctions.h>
#include <tessera/graphics3d/Resource.h>
#include <tessera/graphics3d/VertexFormat.h>

namespace tessera::graphics3d {

class Context;

// Interleaved vertices in an OpenGL buffer object or in client memory. Created, locked, written, bound and
// destroyed on the thread whose OpenGL context is current.
class VertexBuffer : public Resource {
    TESSERA_CLASS(Resource, "VertexBuffer")

public:
    // Where one vertex array finds its data inside a vertex; all zero when no component feeds it.
    struct ArrayPointer {
        // The GL type of the array's scalars.
        unsigned glType = 0;
        // Scalars per vertex.
        unsigned scalars = 0;
        // Byte offset in the vertex.
        unsigned offset = 0;
    };

    // A new buffer (count 1) of vertexCount vertices laid out by format, or null when the storage cannot be
    // made. Usage codes 1-3 make a buffer object when the driver has them; 4 keeps client memory.
    static VertexBuffer* create(const VertexFormat& format, unsigned vertexCount, int usageCode);
    ~VertexBuffer() override;

    // The vertices, or null when the driver cannot map the buffer.
    void* lock(int mode);
    // Ends a lock.
    void unlock();
    // Copies n vertices from source to vertex first.
    void write(unsigned first, const void* source, unsigned n);
    // Points the vertex arrays selected by mask (and fed by this buffer) at it. Enables nothing. In a
    // core-profile context the arrays are generic attributes of the context's vertex array object, at
    // the locations of attributeLocationOf (Binding.h); a buffer in client memory cannot be drawn from there
    // and throws UnsupportedFeatureException.
    void bind(unsigned mask);

    // The vertex layout.
    const VertexFormat& getFormat() const { return format; }
    // The array of binding bit 1 << j.
    const ArrayPointer& getArray(unsigned j) const { return arrays[j]; }
    // Bytes per vertex.
    unsigned getStride() const { return format.stride; }
    // Vertices held.
    unsigned getVertexCount() const { return vertexCount; }
    // The binding bits of all components.
    unsigned getAvailable() const { return available; }
    // The GL usage hint, 0 for client memory.
    unsigned getUsage() const { return usage; }
    // The buffer object, 0 for client memory.
    unsigned getBufferId() const { return storage.bufferId; }
    // Whether the vertices are locked.
    bool isLocked() const { return storage.locked; }
    // Client memory, or the mapped pointer while a buffer object is locked; else null.
    void* getData() const { return storage.data; }

private:
    VertexBuffer(const VertexFormat& format, unsigned vertexCount, unsigned usage);
    void pointArray(unsigned bit, const unsigned char* base);
    void bindAttributes(unsigned mask, Context& context);

    ArrayPointer arrays[BINDING_ARRAYS];
    VertexFormat format;
    BufferStorage storage{GL_ARRAY_BUFFER, &BufferFunctions::forVertices};
    unsigned vertexCount = 0;
    unsigned available = 0;
    unsigned usage = 0;
};

} // namespace tessera::graphics3d
