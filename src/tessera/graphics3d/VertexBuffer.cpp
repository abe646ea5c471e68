/*
 * Keeps interleaved vertices and hands their layout to OpenGL. Construction translates the format
 * once into a table with one entry per binding bit, holding GL type, scalar count and byte offset;
 * binding later works from that table and the stride instead of walking the components again. The
 * bytes belong to a storage object that is either a buffer object or client memory, and locking
 * and writing go through it. Binding branches on the context's profile: a core profile gets
 * generic attributes, anything else the fixed-function arrays, whose pointers are buffer offsets
 * or real addresses depending on the storage.
 */
#include <tessera/graphics3d/VertexBuffer.h>

#include <tessera/graphics3d/BufferFunctions.h>
#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/GlSupport.h>
#include <tessera/graphics3d/TypeCode.h>

#include <bit>
#include <cstdint>

namespace tessera::graphics3d {

namespace {

// The usage codes form one run from 1 to 4, so two comparisons cover them.
bool validUsage(int usageCode)
{
    return usageCode >= USAGE_STATIC && usageCode <= USAGE_CLIENT_MEMORY;
}

} // namespace

VertexBuffer::VertexBuffer(const VertexFormat& source, unsigned count, unsigned usageHint)
    : format(source), vertexCount(count), usage(usageHint)
{
    // Fills the derived fields of the buffer's own copy of the format. TYPE_FLOAT3 (0xC0324), for
    // example, yields 3 scalars and scalar type 0x24. The second bound stops a count above 16 from
    // running off the component slots.
    for (unsigned slot = 0; slot < format.count && slot < VertexFormat::MAXIMUM_COMPONENTS; ++slot) {
        VertexFormat::Component& component = format.components[slot];
        if (component.binding == 0 || component.typeCode == 0)
            continue;
        component.scalars = vertexScalarsOf(component.typeCode);
        component.glType = glTypeOf(scalarTypeOf(component.typeCode));
        available |= component.binding;
        // A component with several binding bits feeds several arrays from the same offset. Where
        // two components share a bit, the later slot replaces the earlier one.
        for (unsigned j = 0; j < BINDING_ARRAYS; ++j)
            if (component.binding & 1u << j)
                arrays[j] = {component.glType, component.scalars, component.offset};
    }
}

VertexBuffer* VertexBuffer::create(const VertexFormat& format, unsigned vertexCount, int usageCode)
{
    if (!validUsage(usageCode))
        return nullptr;
    // Client memory needs no OpenGL; buffer objects need the extension loader, which the thread's render
    // context runs when it is made.
    if (usageCode != USAGE_CLIENT_MEMORY)
        Context::current();
    auto* buffer = new VertexBuffer(format, vertexCount, usageHint(usageCode));
    // The vertex count is widened before the multiplication, so where std::size_t has 64 bits the
    // byte size cannot wrap at 32.
    if (!buffer->storage.allocate(std::size_t(vertexCount) * format.stride, usageCode, buffer->usage)) {
        buffer->release();
        return nullptr;
    }
    return buffer;
}

VertexBuffer::~VertexBuffer()
{
    storage.free();
}

void* VertexBuffer::lock(int mode)
{
    return storage.lock(mode);
}

void VertexBuffer::unlock()
{
    storage.unlock();
}

// The range check adds in 64 bits: first 4294967295 with n 2 gives 4294967297 and is refused,
// where a 32-bit sum would wrap to 1 and pass.
void VertexBuffer::write(unsigned first, const void* source, unsigned n)
{
    // Vertices past the end are refused as a whole, as the driver refuses them for a buffer object.
    if (std::uint64_t(first) + n > vertexCount)
        return;
    storage.write(std::size_t(first) * format.stride, source, std::size_t(n) * format.stride);
}

void VertexBuffer::bind(unsigned mask)
{
    // Arrays this buffer does not feed drop out here and keep whatever pointer they had before.
    unsigned m = mask & available;
    Context* context = Context::current();
    if (context && context->isCoreProfile()) {
        bindAttributes(m, *context);
        return;
    }
    BufferFunctions gl = BufferFunctions::forVertices();
    const unsigned char* base = nullptr;
    if (storage.bufferId != 0) {
        gl.bindBuffer(GL_ARRAY_BUFFER, storage.bufferId);
    } else {
        // GL reads an array pointer as an address only while no buffer object is bound, so a
        // binding left by another vertex buffer has to be cleared first.
        if (gl.present())
            gl.bindBuffer(GL_ARRAY_BUFFER, 0);
        base = storage.data;
    }
    const unsigned order[] = {BINDING_POSITION, BINDING_NORMAL,         BINDING_COLOUR,
                              BINDING_WEIGHT,   BINDING_FOG_COORDINATE, BINDING_EDGE_FLAG};
    for (unsigned bit : order)
        if (m & bit)
            pointArray(bit, base);
    for (unsigned unit = 0; unit < TEXTURE_UNITS; ++unit)
        if (m & bindingOfTextureUnit(unit))
            pointArray(bindingOfTextureUnit(unit), base);
}

namespace {

// GL numbers its integer types consecutively from GL_BYTE to GL_UNSIGNED_INT; GL_FLOAT and
// GL_DOUBLE lie above that run.
bool isIntegerType(unsigned glType)
{
    return glType >= GL_BYTE && glType <= GL_UNSIGNED_INT;
}

} // namespace

void VertexBuffer::bindAttributes(unsigned mask, Context& context)
{
    // A core-profile context draws from buffer objects only.
    if (storage.bufferId == 0)
        Context::requireFixedPipeline("A vertex buffer in client memory");
    context.bindVertexArray();
    // glVertexAttribPointer records the buffer bound at the time of the call in the current vertex
    // array object, so both binds must come before the loop.
    BufferFunctions::forVertices().bindBuffer(GL_ARRAY_BUFFER, storage.bufferId);
    for (unsigned j = 0; j < BINDING_ARRAYS; ++j) {
        unsigned bit = 1u << j;
        const ArrayPointer& array = arrays[j];
        int location = attributeLocationOf(bit);
        // A negative location means the array has no attribute. GL accepts 1 to 4 scalars, while
        // the four bits read from a type code can give 0 to 15.
        if (!(mask & bit) || location < 0 || array.glType == 0 || array.scalars < 1 || array.scalars > 4)
            continue;
        // Integer normals and colours are scaled to the unit range, so an unsigned byte of 255
        // arrives as 1.0; other integer arrays, such as positions, keep their plain values.
        bool normalized = (bit == BINDING_NORMAL || bit == BINDING_COLOUR || bit == BINDING_SECONDARY_COLOUR) &&
                          isIntegerType(array.glType);
        GL_CHECK(glVertexAttribPointer(GLuint(location), GLint(array.scalars), array.glType,
                                       normalized ? GL_TRUE : GL_FALSE, GLsizei(format.stride),
                                       reinterpret_cast<const void*>(std::uintptr_t(array.offset))));
    }
}

void VertexBuffer::pointArray(unsigned bit, const unsigned char* base)
{
    // The caller passes exactly one set bit, whose position is the table index: 1 << 3 selects
    // arrays[3].
    const ArrayPointer& array = arrays[std::countr_zero(bit)];
    // A scalar type outside the table has no OpenGL type to give.
    if (array.glType == 0)
        return;
    // With a buffer object the base is 0 and the pointer is an offset into the buffer.
    const void* pointer = storage.bufferId != 0 ? reinterpret_cast<const void*>(std::uintptr_t(array.offset))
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
        // The coordinate pointer applies to the client-active unit, so the unit is selected first.
        // That selection is not restored: the last unit pointed stays active.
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
