#include <tessera/graphics3d/VertexBuffer.h>

#include <tessera/graphics3d/BufferFunctions.h>
#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/TypeCode.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <new>

namespace tessera::graphics3d {

namespace {

bool validUsage(int usageCode)
{
    return usageCode >= USAGE_STATIC && usageCode <= USAGE_CLIENT_MEMORY;
}

} // namespace

VertexBuffer::VertexBuffer(const VertexFormat& source, unsigned count, unsigned usageHint)
    : format(source), vertexCount(count), usage(usageHint)
{
    for (unsigned slot = 0; slot < format.count && slot < VertexFormat::MAXIMUM_COMPONENTS; ++slot) {
        VertexFormat::Component& component = format.components[slot];
        if (component.binding == 0 || component.typeCode == 0)
            continue;
        component.scalars = vertexScalarsOf(component.typeCode);
        component.glType = glTypeOf(scalarTypeOf(component.typeCode));
        available |= component.binding;
        for (unsigned j = 0; j < BINDING_ARRAYS; ++j)
            if (component.binding & 1u << j)
                arrays[j] = {component.glType, component.scalars, component.offset};
    }
}

VertexBuffer* VertexBuffer::create(const VertexFormat& format, unsigned vertexCount, int usageCode)
{
    if (!validUsage(usageCode))
        return nullptr;
    // Client memory needs no OpenGL; buffer objects need the extension loader to have run.
    if (usageCode != USAGE_CLIENT_MEMORY)
        loadExtensions();
    auto* buffer = new VertexBuffer(format, vertexCount, usageHint(usageCode));
    if (!buffer->allocateStorage(usageCode)) {
        buffer->release();
        return nullptr;
    }
    return buffer;
}

bool VertexBuffer::allocateStorage(int usageCode)
{
    std::size_t size = std::size_t(vertexCount) * format.stride;
    BufferFunctions gl = BufferFunctions::forVertices();
    if (gl.present() && usageCode != USAGE_CLIENT_MEMORY) {
        clearErrors();
        gl.genBuffers(1, &bufferId);
        if (glGetError() != GL_NO_ERROR) {
            bufferId = 0;
            return false;
        }
        gl.bindBuffer(GL_ARRAY_BUFFER, bufferId);
        gl.bufferData(GL_ARRAY_BUFFER, GLsizeiptr(size), nullptr, usage);
        return glGetError() == GL_NO_ERROR;
    }
    data = new (std::nothrow) unsigned char[size];
    return data != nullptr;
}

VertexBuffer::~VertexBuffer()
{
    if (bufferId != 0) {
        BufferFunctions gl = BufferFunctions::forVertices();
        if (gl.present())
            gl.deleteBuffers(1, &bufferId);
    } else {
        delete[] data;
    }
}

void* VertexBuffer::lock(int mode)
{
    if (bufferId == 0) {
        locked = true;
        return data;
    }
    GLenum access = mapAccess(mode);
    // A second lock would fail in the driver and lose track of the mapping its first caller still uses.
    if (locked || access == 0)
        return nullptr;
    BufferFunctions gl = BufferFunctions::forVertices();
    gl.bindBuffer(GL_ARRAY_BUFFER, bufferId);
    data = static_cast<unsigned char*>(gl.mapBuffer(GL_ARRAY_BUFFER, access));
    locked = data != nullptr;
    return data;
}

void VertexBuffer::unlock()
{
    if (bufferId != 0 && locked) {
        BufferFunctions gl = BufferFunctions::forVertices();
        gl.bindBuffer(GL_ARRAY_BUFFER, bufferId);
        gl.unmapBuffer(GL_ARRAY_BUFFER);
        data = nullptr;
    }
    locked = false;
}

void VertexBuffer::write(unsigned first, const void* source, unsigned n)
{
    // Vertices past the end are refused as a whole, as the driver refuses them for a buffer object.
    if (std::uint64_t(first) + n > vertexCount)
        return;
    std::size_t offset = std::size_t(first) * format.stride;
    std::size_t size = std::size_t(n) * format.stride;
    if (bufferId != 0) {
        BufferFunctions gl = BufferFunctions::forVertices();
        gl.bindBuffer(GL_ARRAY_BUFFER, bufferId);
        gl.bufferSubData(GL_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(size), source);
    } else if (size != 0) {
        std::memcpy(data + offset, source, size);
    }
}

void VertexBuffer::bind(unsigned mask)
{
    unsigned m = mask & available;
    BufferFunctions gl = BufferFunctions::forVertices();
    const unsigned char* base = nullptr;
    if (bufferId != 0) {
        gl.bindBuffer(GL_ARRAY_BUFFER, bufferId);
    } else {
        if (gl.present())
            gl.bindBuffer(GL_ARRAY_BUFFER, 0);
        base = data;
    }
    const unsigned order[] = {BINDING_POSITION, BINDING_NORMAL, BINDING_COLOUR, BINDING_WEIGHT,
                              BINDING_FOG_COORDINATE, BINDING_EDGE_FLAG};
    for (unsigned bit : order)
        if (m & bit)
            pointArray(bit, base);
    for (unsigned unit = 0; unit < TEXTURE_UNITS; ++unit)
        if (m & bindingOfTextureUnit(unit))
            pointArray(bindingOfTextureUnit(unit), base);
}

void VertexBuffer::pointArray(unsigned bit, const unsigned char* base)
{
    const ArrayPointer& array = arrays[std::countr_zero(bit)];
    // A scalar type outside the table has no OpenGL type to give.
    if (array.glType == 0)
        return;
    // With a buffer object the base is 0 and the pointer is an offset into the buffer.
    const void* pointer = bufferId != 0 ? reinterpret_cast<const void*>(std::uintptr_t(array.offset))
                                        : static_cast<const void*>(base + array.offset);
    GLsizei stride = GLsizei(format.stride);
    GLint scalars = GLint(array.scalars);
    switch (bit) {
    case BINDING_POSITION:
        glVertexPointer(scalars, array.glType, stride, pointer);
        break;
    case BINDING_NORMAL:
        glNormalPointer(array.glType, stride, pointer);
        break;
    case BINDING_COLOUR:
        glColorPointer(scalars, array.glType, stride, pointer);
        break;
    case BINDING_WEIGHT:
        // NOTE: Mesa has no ARB_vertex_blend; the weight array is then left alone.
        if (GLEW_ARB_vertex_blend && glWeightPointerARB)
            glWeightPointerARB(scalars, array.glType, stride, const_cast<void*>(pointer));
        break;
    case BINDING_FOG_COORDINATE:
        if (GLEW_EXT_fog_coord && glFogCoordPointerEXT)
            glFogCoordPointerEXT(array.glType, stride, pointer);
        else if (glFogCoordPointer)
            glFogCoordPointer(array.glType, stride, pointer);
        break;
    case BINDING_EDGE_FLAG:
        glEdgeFlagPointer(stride, pointer);
        break;
    default:
        for (unsigned unit = 0; unit < TEXTURE_UNITS; ++unit) {
            if (bit != bindingOfTextureUnit(unit))
                continue;
            if (glClientActiveTexture)
                glClientActiveTexture(GL_TEXTURE0 + unit);
            else if (glClientActiveTextureARB)
                glClientActiveTextureARB(GL_TEXTURE0 + unit);
            else if (unit != 0)
                return; // without multitexture only unit 0 exists
            glTexCoordPointer(scalars, array.glType, stride, pointer);
        }
        break;
    }
}

} // namespace tessera::graphics3d
