#include "WindowingConnection.h"

#include "WindowingState.h"

#include <platform/posix/PosixMessageQueue.h>

#include <algorithm>

namespace tessera::platform::windowing {

// The calling thread's connection. At thread end the windows it still holds go with it, as their thread
// does; the connection closes once the GL contexts on it are gone too.
struct ThreadConnection {
    std::shared_ptr<Connection> connection;

    ~ThreadConnection()
    {
        if (!connection)
            return;
        connection->forgetWindows();
        connection->failCalls();
        connection.reset();
    }
};

namespace {

thread_local ThreadConnection threadConnection;

constexpr std::size_t maximumPostedInput = 4096;

bool isInputMessage(UINT message)
{
    return (message >= WM_KEYDOWN && message <= WM_CHAR) || (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL);
}

bool sameMessage(const MSG& a, const MSG& b)
{
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

} // namespace

std::shared_ptr<Connection> Connection::current()
{
    return threadConnection.connection;
}

std::shared_ptr<Connection> Connection::forCurrentThread()
{
    if (threadConnection.connection)
        return threadConnection.connection;
    const Backend* chosen = backend();
    if (!chosen)
        return nullptr;
    std::shared_ptr<Connection> connection = chosen->display.connect();
    if (!connection)
        return nullptr;
    createMessageQueue();
    connection->attachToThread(connection->eventDescriptor);
    threadConnection.connection = connection;
    return connection;
}

void Connection::releaseCurrentIfIdle()
{
    std::shared_ptr<Connection>& connection = threadConnection.connection;
    if (!connection || connection->hasWindows())
        return;
    clearWindowEventSource();
    connection->failCalls();
    connection.reset();
}

Connection::Connection(const Backend& backend, ThreadId owner, int eventDescriptor)
    : entries(backend), ownerThread(owner), eventDescriptor(eventDescriptor)
{
}

Connection::~Connection() = default;

bool Connection::isCurrent() const
{
    return threadConnection.connection.get() == this;
}

void Connection::attachToThread(int descriptor)
{
    WindowEventSource source;
    source.fd = descriptor;
    source.drain = &Connection::drainSource;
    source.dispatch = &Connection::dispatchSource;
    source.context = this;
    setWindowEventSource(source);
}

void Connection::stopPolling()
{
    eventDescriptor = -1;
    attachToThread(-1);
}

void Connection::forgetWindows()
{
    for (const WindowPointer& window : windows) {
        window->destroyed = true;
        WindowRegistry::instance().remove(window->id);
    }
    windows.clear();
}

void Connection::addWindow(const WindowPointer& window)
{
    windows.push_back(window);
}

void Connection::removeWindow(const WindowState& window)
{
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [&](const WindowPointer& each) { return each.get() == &window; }),
                  windows.end());
}

void Connection::post(const WindowState& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    postThreadMessage(ownerThread, MSG{window.handle(), message, wParam, lParam});
}

void Connection::postInput(const WindowState& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG posted{window.handle(), message, wParam, lParam};
    if (postedInput.size() >= maximumPostedInput)
        postedInput.pop_front();
    postedInput.push_back(PostedInput{posted, liveInput});
    postThreadMessage(ownerThread, posted);
}

namespace {

// The back end is fixed for the process before its first connection, so one table serves them all. Loaded
// once: on a thread of its own when a back end prefetches it, else on the first thread that asks. A static
// that waits for a load still running when the process ends.
struct FormatTable {
    std::once_flag begun;
    std::shared_future<std::vector<Format>> formats;
};

FormatTable formatTable;

} // namespace

void Connection::prefetchFormats(const ContextEntries& entries)
{
    std::call_once(formatTable.begun,
                   [&] { formatTable.formats = std::async(std::launch::async, entries.loadFormats).share(); });
}

const std::vector<Format>& Connection::formats()
{
    std::call_once(formatTable.begun, [&] {
        formatTable.formats = std::async(std::launch::deferred, entries.context.loadFormats).share();
    });
    // NOTE: the window's own connection does not set up its side of the GL driver while the formats load:
    // the driver setting up two displays at once was seen to lose memory (LeakSanitizer, in its own path
    // lookup), so the connections take their turns as before and only the window's making overlaps.
    return formatTable.formats.get();
}

BOOL Connection::runOnOwner(std::function<BOOL()> function)
{
    if (currentThreadId() == ownerThread)
        return function();
    auto call = std::make_shared<Call>();
    call->function = std::move(function);
    {
        std::lock_guard guard(callLock);
        if (!acceptingCalls)
            return FALSE;
        calls.push_back(call);
    }
    if (!wakeThread(ownerThread)) {
        std::lock_guard guard(callLock);
        auto queued = std::find(calls.begin(), calls.end(), call);
        if (queued != calls.end()) {
            calls.erase(queued);
            return FALSE;
        }
    }
    std::unique_lock guard(callLock);
    callDone.wait(guard, [&] { return call->finished; });
    return call->result;
}

void Connection::runCalls()
{
    // Most drains find no call: a deque, even an empty one, allocates, so none is made for them.
    {
        std::lock_guard guard(callLock);
        if (calls.empty())
            return;
    }
    std::deque<std::shared_ptr<Call>> taken;
    {
        std::lock_guard guard(callLock);
        taken.swap(calls);
    }
    for (const std::shared_ptr<Call>& call : taken) {
        BOOL result = FALSE;
        // The caller is released also when the call throws.
        struct Finish {
            Connection& connection;
            Call& call;
            BOOL& result;
            ~Finish()
            {
                {
                    std::lock_guard guard(connection.callLock);
                    call.result = result;
                    call.finished = true;
                }
                connection.callDone.notify_all();
            }
        } finish{*this, *call, result};
        result = call->function();
    }
}

void Connection::failCalls()
{
    {
        std::lock_guard guard(callLock);
        acceptingCalls = false;
        for (const std::shared_ptr<Call>& call : calls)
            call->finished = true;
        calls.clear();
    }
    callDone.notify_all();
}

void Connection::drainSource(void* context)
{
    static_cast<Connection*>(context)->drain();
}

LRESULT Connection::dispatchSource(void* context, const MSG& message)
{
    return static_cast<Connection*>(context)->dispatch(message);
}

void Connection::drain()
{
    std::shared_ptr<Connection> self = shared_from_this();
    runCalls();
    if (isCurrent())
        entries.display.drain(*this);
    postPaints();
}

LRESULT Connection::dispatch(const MSG& message)
{
    std::shared_ptr<Connection> self = shared_from_this();
    WindowPointer window = findOwnWindow(message.hwnd);
    if (!window || window->connection.lock() != self)
        return 0;
    if (isInputMessage(message.message))
        applyInputOf(message);
    if (message.message == WM_PAINT) {
        window->paintPosted = false;
        return sendPaint(window);
    }
    if (message.message == WM_IME_COMPOSITION) {
        // The pre-edit of this message, not a later one the input method has made meanwhile.
        handledComposition = message.wParam;
        LRESULT result = callProcedure(window, message.message, message.wParam, message.lParam);
        handledComposition = 0;
        return result;
    }
    return callProcedure(window, message.message, message.wParam, message.lParam);
}

void Connection::applyInputOf(const MSG& message)
{
    auto found = std::find_if(postedInput.begin(), postedInput.end(),
                              [&](const PostedInput& posted) { return sameMessage(posted.message, message); });
    if (found == postedInput.end())
        return;
    handledInput = found->state;
    postedInput.erase(postedInput.begin(), found + 1);
}

void Connection::postPaints()
{
    for (const WindowPointer& window : windows) {
        if (window->destroyed || window->lost || window->paintPosted || !isEffectivelyVisible(*window))
            continue;
        bool dirty = false;
        {
            std::lock_guard guard(window->lock);
            dirty = window->dirty;
        }
        if (!dirty)
            continue;
        window->paintPosted = true;
        post(*window, WM_PAINT, 0, 0);
    }
}

} // namespace tessera::platform::windowing
