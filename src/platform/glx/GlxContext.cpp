#include <platform/GlContext.h>

#include "../x11/X11Connection.h"
#include "../x11/X11DisplayLoss.h"
#include "../x11/X11ErrorTrap.h"
#include "GlxBinding.h"
#include "GlxPixelFormat.h"

#include <atomic>
#include <mutex>
#include <unordered_set>

namespace tessera::platform::glx {

namespace {

// A context keeps the connection it was made on open: GLX contexts belong to one display connection.
struct ContextRecord {
    std::shared_ptr<x11::Connection> connection;
    GLXContext context = nullptr;
    int format = 0;
    // The thread that has it current, 0 for none.
    std::atomic<ThreadId> currentOn{0};
};

class ContextRegistry {
public:
    static ContextRegistry& instance()
    {
        static ContextRegistry registry;
        return registry;
    }

    HGLRC add(ContextRecord* record)
    {
        std::lock_guard guard(mutex);
        records.insert(record);
        return reinterpret_cast<HGLRC>(record);
    }

    ContextRecord* find(HGLRC context) const
    {
        auto* record = reinterpret_cast<ContextRecord*>(context);
        std::lock_guard guard(mutex);
        return records.count(record) ? record : nullptr;
    }

    bool remove(ContextRecord* record)
    {
        std::lock_guard guard(mutex);
        return records.erase(record) != 0;
    }

private:
    mutable std::mutex mutex;
    std::unordered_set<ContextRecord*> records;
};

struct Binding {
    HGLRC context = nullptr;
    HDC deviceContext = nullptr;
    ::Window drawable = 0;
    Display* display = nullptr;

    void release()
    {
        if (!context)
            return;
        x11::DisplayLoss::Guard guard(display);
        glXMakeCurrent(display, None, nullptr);
        if (ContextRecord* record = ContextRegistry::instance().find(context))
            record->currentOn = 0;
        *this = Binding{};
    }
};

// A thread that ends with a context current lets it go.
struct ThreadBinding {
    Binding binding;
    ~ThreadBinding() { binding.release(); }
};

thread_local ThreadBinding threadBinding;

// The calling thread's binding.
Binding& currentBinding()
{
    return threadBinding.binding;
}

bool bind(ContextRecord& record, HGLRC context, HDC deviceContext, const x11::WindowState& window)
{
    ThreadId self = currentThreadId();
    ThreadId expected = 0;
    if (!record.currentOn.compare_exchange_strong(expected, self) && expected != self)
        return false;
    Display* display = record.connection->display();
    x11::DisplayLoss::Guard guard(display);
    x11::ErrorTrap trap(display);
    Bool bound = glXMakeCurrent(display, window.xid, record.context);
    if (trap.sync() || !bound) {
        if (currentBinding().context != context)
            record.currentOn = 0;
        return false;
    }
    if (currentBinding().context && currentBinding().context != context) {
        if (ContextRecord* previous = ContextRegistry::instance().find(currentBinding().context))
            previous->currentOn = 0;
    }
    currentBinding() = Binding{context, deviceContext, window.xid, display};
    return true;
}

} // namespace

void releaseIfBoundTo(const x11::WindowState& window)
{
    if (currentBinding().context && currentBinding().drawable == window.xid)
        currentBinding().release();
}

} // namespace tessera::platform::glx

namespace tessera::platform {

using namespace glx;

HGLRC createContext(HDC deviceContext)
{
    x11::WindowPointer window = x11::findWindow(deviceContext);
    if (!window || window->destroyed || !window->pixelFormat)
        return nullptr;
    std::shared_ptr<x11::Connection> connection = window->connection.lock();
    if (!connection)
        return nullptr;
    const Format* format = formats().find(window->pixelFormat);
    if (!format)
        return nullptr;
    Display* display = connection->display();
    x11::DisplayLoss::Guard guard(display);
    x11::ErrorTrap trap(display);
    GLXContext context = createContextOf(*connection, *format);
    if (trap.sync() || !context) {
        if (context)
            glXDestroyContext(display, context);
        return nullptr;
    }
    auto* record = new ContextRecord;
    record->connection = connection;
    record->context = context;
    record->format = window->pixelFormat;
    return ContextRegistry::instance().add(record);
}

BOOL deleteContext(HGLRC context)
{
    ContextRecord* record = ContextRegistry::instance().find(context);
    if (!record)
        return FALSE;
    if (currentBinding().context == context)
        currentBinding().release();
    if (record->currentOn != 0)
        return FALSE;
    ContextRegistry::instance().remove(record);
    x11::DisplayLoss::Guard guard(record->connection->display());
    glXDestroyContext(record->connection->display(), record->context);
    delete record;
    return TRUE;
}

BOOL makeCurrent(HDC deviceContext, HGLRC context)
{
    if (!context) {
        currentBinding().release();
        return TRUE;
    }
    ContextRecord* record = ContextRegistry::instance().find(context);
    x11::WindowPointer window = x11::findWindow(deviceContext);
    if (!record || !window || window->destroyed || window->lost || window->pixelFormat != record->format ||
        window->connection.lock() != record->connection)
        return FALSE;
    const Binding& bound = currentBinding();
    if (bound.context == context && bound.deviceContext == deviceContext && bound.drawable == window->xid)
        return TRUE;
    return bind(*record, context, deviceContext, *window) ? TRUE : FALSE;
}

HGLRC getCurrentContext()
{
    return currentBinding().context;
}

HDC getCurrentDC()
{
    return currentBinding().deviceContext;
}

BOOL swapBuffers(HDC deviceContext)
{
    x11::WindowPointer window = x11::findWindow(deviceContext);
    if (!window || window->destroyed || window->lost || !window->pixelFormat)
        return FALSE;
    std::shared_ptr<x11::Connection> connection = window->connection.lock();
    if (!connection)
        return FALSE;
    x11::DisplayLoss::Guard guard(connection->display());
    glXSwapBuffers(connection->display(), window->xid);
    return TRUE;
}

BOOL isCurrentDrawableLost()
{
    const Binding& bound = currentBinding();
    if (!bound.context)
        return FALSE;
    x11::WindowPointer window = x11::findWindow(bound.deviceContext);
    if (!window || window->destroyed || window->lost || window->xid != bound.drawable)
        return TRUE;
    x11::DisplayLoss::Guard guard(bound.display);
    x11::ErrorTrap trap(bound.display);
    XWindowAttributes attributes;
    Status found = XGetWindowAttributes(bound.display, bound.drawable, &attributes);
    return trap.sync() != 0 || found == 0 ? TRUE : FALSE;
}

} // namespace tessera::platform
