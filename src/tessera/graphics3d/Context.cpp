#include <tessera/graphics3d/Context.h>

#include <platform/GlContext.h>
#include <platform/Window.h>

#include <tessera/graphics3d/GlSupport.h>
#include <tessera/graphics3d/Graphics3dException.h>

#include <GL/glew.h>

#include <cstdio>
#include <cstring>

#include <mutex>

namespace tessera::graphics3d {

namespace {

Chain<Context> contexts;
// Each window renders on its own thread, so two threads may look up or create contexts at once; the
// thread-local fast path takes no lock.
std::mutex contextsMutex;

// The calling thread's context and the GL context it was found for: a thread whose current GL context
// has changed since must look again instead of answering the old one.
struct ThreadContext {
    Context* context = nullptr;
    platform::HGLRC renderingContext = nullptr;
};

thread_local ThreadContext threadContext;

std::once_flag extensionLoader;

void remember(Context* context)
{
    threadContext = {context, context->renderingContext};
}

} // namespace

Chain<Context>& Context::all()
{
    return contexts;
}

Context* Context::current()
{
    platform::HGLRC renderingContext = platform::getCurrentContext();
    if (!renderingContext)
        return nullptr;
    if (threadContext.context && threadContext.renderingContext == renderingContext)
        return threadContext.context;
    std::lock_guard guard(contextsMutex);
    for (Context* context : contexts)
        if (context->renderingContext == renderingContext) {
            remember(context);
            return context;
        }
    Context* created = new Context();
    contexts.add(created);
    created->release();
    remember(created);
    return created;
}

void Context::forget(platform::HGLRC renderingContext)
{
    if (threadContext.renderingContext == renderingContext)
        threadContext = {};
    std::lock_guard guard(contextsMutex);
    for (Context* context : contexts)
        if (context->renderingContext == renderingContext)
            contexts.remove(context);
}

// glewInit writes process-wide entry points: it runs once, with the first context current. Its result is
// not examined: a missing entry point stays null and is tested where it is needed.
Context::Context()
{
    std::call_once(extensionLoader, [] { glewInit(); });
    deviceContext = platform::getCurrentDC();
    renderingContext = platform::getCurrentContext();
    window = platform::windowFromDC(deviceContext);
    int major = 0;
    int minor = 0;
    if (const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION)))
        std::sscanf(version, "%d.%d", &major, &minor);
    if (major > 3 || (major == 3 && minor >= 2)) {
        GLint mask = 0;
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
        coreProfile = (mask & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    }
}

Context::~Context()
{
    if (threadContext.context == this)
        threadContext = {};
}

bool Context::makeCurrent()
{
    if (!platform::makeCurrent(deviceContext, renderingContext))
        return false;
    frameBuffer.readSize();
    remember(this);
    return true;
}

void Context::requireFixedPipeline(const char* what)
{
    Context* context = current();
    if (!context || !context->isCoreProfile())
        return;
    const char* name = std::strrchr(what, ':');
    throw UnsupportedFeatureException(String(name ? name + 1 : what) +
                                      " needs the fixed pipeline, which a core-profile OpenGL context does not have");
}

void Context::bindVertexArray()
{
    if (!coreProfile)
        return;
    if (vertexArray == 0)
        GL_CHECK(glGenVertexArrays(1, &vertexArray));
    GL_CHECK(glBindVertexArray(vertexArray));
}

void Context::setCulling(int how)
{
    switch (how) {
    case 1:
        GL_CHECK(glEnable(GL_CULL_FACE));
        GL_CHECK(glCullFace(GL_FRONT));
        break;
    case 2:
        GL_CHECK(glEnable(GL_CULL_FACE));
        GL_CHECK(glCullFace(GL_BACK));
        break;
    default:
        GL_CHECK(glDisable(GL_CULL_FACE));
        break;
    }
}

} // namespace tessera::graphics3d
