#pragma once

#include <tessera/container/Chain.h>
#include <tessera/container/Chainable.h>
#include <tessera/graphics3d/FrameBuffer.h>
#include <tessera/graphics3d/LightStack.h>
#include <tessera/graphics3d/MaterialStack.h>
#include <tessera/graphics3d/MatrixStack.h>
#include <tessera/graphics3d/ModeStack.h>
#include <tessera/graphics3d/ShaderStack.h>
#include <tessera/graphics3d/TextureStack.h>

#include <platform/Handles.h>

#include <cstdint>

namespace tessera::graphics3d {

// The render state of one OpenGL rendering context: its surface and the mode, material, lights, textures,
// shader and matrix mode now in force, so that only changes reach GL.
//
// Threads: a context and its stacks are used only by the thread on which its GL context is current.
// current() answers a thread's known context without locking; finding, creating and forgetting contexts
// lock the process-wide chain, so rendering threads may do so at the same time.
class Context : public Object, public Chainable<Context> {
    TESSERA_CLASS(Object, "Context")

public:
    // The context of the GL context current on the calling thread, found in the process-wide chain or
    // created for it (running the extension loader once per process); null when no GL context is current.
    static Context* current();
    // Takes the context of a GL context that is about to be deleted out of the chain, so that a later GL
    // context given the same handle is not mistaken for it.
    static void forget(platform::HGLRC renderingContext);
    // The process-wide chain of contexts; walk it only while no other thread creates or forgets one.
    static Chain<Context>& all();

    ~Context() override;

    // Binds the GL context to the device context on the calling thread and refreshes the frame-buffer
    // size; false, changing nothing, when that fails.
    bool makeCurrent();
    // 1 culls front faces, 2 back faces, anything else culls nothing.
    void setCulling(int how);

    // Size and handles of the drawing surface.
    FrameBuffer frameBuffer;
    // The cached matrix mode and matrix loads.
    MatrixStack matrixStack;
    // The current material.
    MaterialStack materialStack;
    // The current light of each of the 8 light slots.
    LightStack lightStack;
    // The current texture and target of each texture unit.
    TextureStack textureStack;
    // The current shader and the enabled client arrays.
    ShaderStack shaderStack;
    // The current mode.
    ModeStack modeStack;
    // Index data of the index buffer an index mesh bound last (null for a GL buffer object); written and
    // read only by index meshes.
    const void* indexPointer = nullptr;
    // GL type of those indices.
    std::uint32_t indexType = 0;
    // Bytes per index.
    std::int32_t indexSize = 0;
    // The device context current when the context was created.
    platform::HDC deviceContext = nullptr;
    // The window of that device context.
    platform::HWND window = nullptr;
    // The OpenGL context this object stands for.
    platform::HGLRC renderingContext = nullptr;

    // Whether the OpenGL context is of the core profile, which has no fixed pipeline.
    bool isCoreProfile() const { return coreProfile; }
    // Throws UnsupportedFeatureException, naming what needs the fixed pipeline (a class-name chain or a
    // plain name; a chain is named by its last class), when the calling thread's render context is of the
    // core profile; nothing otherwise. Called before any GL state changes, so refusing leaves no GL error.
    static void requireFixedPipeline(const char* what);
    // In a core-profile context, binds the context's own vertex array object (made on first use), which
    // holds the generic attribute arrays meshes draw from: a core context draws nothing without one.
    // Nothing in a compatibility context.
    void bindVertexArray();

private:
    Context();

    bool coreProfile = false;
    // The vertex array object of a core-profile context, 0 until first needed; it goes with the GL context.
    unsigned vertexArray = 0;
};

} // namespace tessera::graphics3d
