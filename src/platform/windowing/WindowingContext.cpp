/*
 * Creates, binds, swaps and deletes GL contexts through the back end's context entries, and tracks
 * which thread has which context current. One process-wide registry holds the context records,
 * while each thread keeps its own binding of context, device context and connection. makeCurrent
 * goes through bind, which claims the record for the thread before it calls the back end. The swap
 * interval and lost-drawable queries start from the calling thread's binding, whereas swapBuffers
 * starts from the device context it is given.
 */
#include <platform/GlContext.h>

#include "WindowingConnection.h"
#include "WindowingContext.h"

#include <atomic>
#include <mutex>
#include <unordered_set>

namespace tessera::platform::windowing {

namespace {

// A context keeps the connection it was made on open: contexts belong to one display connection.
struct ContextRecord {
    // Declared before context so that it is destroyed after it: members go in reverse order, and
    // deleting the record may drop the last hold on the connection.
    std::shared_ptr<Connection> connection;
    std::unique_ptr<NativeContext> context;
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
        // The handle is the record's address. It is looked up in the set before anything
        // dereferences it, so an address that is not registered answers null.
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
    // The set does not own the records; deleteContext takes a record out and then frees it.
    std::unordered_set<ContextRecord*> records;
};

struct Binding {
    HGLRC context = nullptr;
    HDC deviceContext = nullptr;
    std::shared_ptr<Connection> connection;

    void release()
    {
        if (!context)
            return;
        // The back end unbinds first, and only then is the record marked free, so no other thread
        // can claim the context while it is still current here. Clearing the binding comes last
        // because it drops this hold on the connection.
        connection->contexts().releaseCurrent(*connection);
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

bool bind(ContextRecord& record, HGLRC context, HDC deviceContext, WindowState& window)
{
    ThreadId self = currentThreadId();
    ThreadId expected = 0;
    // Claims the context if it is free. A failed exchange writes the holder into expected: if
    // thread 7 holds it and thread 9 asks, expected becomes 7 and the bind is refused, while
    // thread 7 itself passes and may move the context to another window.
    if (!record.currentOn.compare_exchange_strong(expected, self) && expected != self)
        return false;
    Connection& connection = *record.connection;
    if (!connection.contexts().makeCurrent(connection, *record.context, window)) {
        // Withdraws a claim made just above. If this thread already had the context current, the
        // claim belongs to that earlier binding and stays.
        if (currentBinding().context != context)
            record.currentOn = 0;
        return false;
    }
    // The new context has displaced this thread's earlier one, so the earlier record is marked
    // free for other threads to bind or delete.
    if (currentBinding().context && currentBinding().context != context) {
        if (ContextRecord* previous = ContextRegistry::instance().find(currentBinding().context))
            previous->currentOn = 0;
    }
    currentBinding() = Binding{context, deviceContext, record.connection};
    return true;
}

} // namespace

// Acts on the calling thread's binding alone; a context that another thread has current on the
// window stays bound.
void releaseIfBoundTo(const WindowState& window)
{
    if (currentBinding().context && currentBinding().deviceContext == window.deviceContext())
        currentBinding().release();
}

NativeContext* contextBoundTo(const WindowState& window)
{
    if (!currentBinding().context || currentBinding().deviceContext != window.deviceContext())
        return nullptr;
    ContextRecord* record = ContextRegistry::instance().find(currentBinding().context);
    return record ? record->context.get() : nullptr;
}

} // namespace tessera::platform::windowing

namespace tessera::platform {

using namespace windowing;

namespace {

HGLRC create(HDC deviceContext, const GlContextRequest* request)
{
    WindowPointer window = findWindow(deviceContext);
    if (!window || window->destroyed || !window->pixelFormat)
        return nullptr;
    std::shared_ptr<Connection> connection = window->connection.lock();
    if (!connection)
        return nullptr;
    const Format* format = formatOf(*connection, window->pixelFormat);
    if (!format)
        return nullptr;
    std::unique_ptr<NativeContext> context;
    if (!request) {
        context = connection->contexts().createContext(*connection, *format);
    } else {
        NativeContext* share = nullptr;
        if (request->share) {
            // An unregistered share handle fails the whole creation, so the caller does not get a
            // context that silently shares nothing.
            ContextRecord* shared = ContextRegistry::instance().find(request->share);
            if (!shared)
                return nullptr;
            share = shared->context.get();
        }
        context = connection->contexts().createContextWith(*connection, *format, *request, share);
    }
    if (!context)
        return nullptr;
    auto* record = new ContextRecord;
    record->connection = connection;
    record->context = std::move(context);
    // Kept because makeCurrent accepts only windows whose pixel format has this same number.
    record->format = window->pixelFormat;
    return ContextRegistry::instance().add(record);
}

} // namespace

HGLRC createContext(HDC deviceContext)
{
    return create(deviceContext, nullptr);
}

HGLRC createContextWith(HDC deviceContext, const GlContextRequest& request)
{
    return create(deviceContext, &request);
}

BOOL deleteContext(HGLRC context)
{
    ContextRecord* record = ContextRegistry::instance().find(context);
    if (!record)
        return FALSE;
    if (currentBinding().context == context)
        currentBinding().release();
    // This thread's own binding was released above, so a nonzero value means another thread has
    // the context current, and the deletion is refused.
    if (record->currentOn != 0)
        return FALSE;
    // Unregistered before it is destroyed, so that later lookups of the handle find nothing.
    ContextRegistry::instance().remove(record);
    record->connection->contexts().destroyContext(*record->connection, *record->context);
    delete record;
    return TRUE;
}

BOOL makeCurrent(HDC deviceContext, HGLRC context)
{
    // A null context unbinds whatever the thread has and succeeds even when nothing was bound; the
    // device context is ignored.
    if (!context) {
        currentBinding().release();
        return TRUE;
    }
    ContextRecord* record = ContextRegistry::instance().find(context);
    WindowPointer window = findWindow(deviceContext);
    // A context of format 3 is refused on a window of format 5, and so is a window of another
    // thread's connection, since a context works only on the connection it was made on.
    if (!record || !window || window->destroyed || window->lost || window->pixelFormat != record->format ||
        window->connection.lock() != record->connection)
        return FALSE;
    // Repeating the current binding skips the back end, but only after the checks above, so a
    // window lost since then still answers FALSE.
    const Binding& bound = currentBinding();
    if (bound.context == context && bound.deviceContext == deviceContext)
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
    WindowPointer window = findWindow(deviceContext);
    if (!window || window->destroyed || window->lost || !window->pixelFormat)
        return FALSE;
    std::shared_ptr<Connection> connection = window->connection.lock();
    if (!connection)
        return FALSE;
    return connection->contexts().swapBuffers(*connection, *window) ? TRUE : FALSE;
}

namespace {

// The window the calling thread's context draws to, with its connection.
struct Drawn {
    WindowPointer window;
    std::shared_ptr<Connection> connection;
};

Drawn currentlyDrawn()
{
    const Binding& bound = currentBinding();
    if (!bound.context)
        return {};
    WindowPointer window = findWindow(bound.deviceContext);
    if (!window || window->destroyed || window->lost)
        return {};
    // The connection comes from the binding, which holds it open; the window refers to it only
    // weakly.
    return {window, bound.connection};
}

} // namespace

BOOL setSwapInterval(int interval)
{
    Drawn drawn = currentlyDrawn();
    // Negative intervals are refused here and do not reach the back end.
    if (!drawn.window || interval < 0)
        return FALSE;
    return drawn.connection->contexts().setSwapInterval(*drawn.connection, *drawn.window, interval) ? TRUE : FALSE;
}

int getSwapInterval()
{
    Drawn drawn = currentlyDrawn();
    // The result -1 covers both a thread with no usable window bound and a display that cannot
    // tell the interval.
    return drawn.window ? drawn.connection->contexts().getSwapInterval(*drawn.connection, *drawn.window) : -1;
}

BOOL isCurrentDrawableLost()
{
    const Binding& bound = currentBinding();
    if (!bound.context)
        return FALSE;
    WindowPointer window = findWindow(bound.deviceContext);
    // The window's own flags settle the answer first; the display is asked only when they show no
    // loss.
    if (!window || window->destroyed || window->lost)
        return TRUE;
    return bound.connection->display().isSurfaceGone(*bound.connection, *window) ? TRUE : FALSE;
}

} // namespace tessera::platform
