#include "X11Connection.h"

#include "X11DisplayLoss.h"
#include "X11ErrorTrap.h"
#include "X11Events.h"
#include "X11Paint.h"

#include <platform/posix/PosixMessageQueue.h>

#include <X11/XKBlib.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <string>

#include <pthread.h>

namespace tessera::platform::x11 {

// The calling thread's connection. At thread end the windows it still holds go with it, as their thread
// does; the display closes once the GL contexts on it are gone too.
struct ThreadConnection {
    std::shared_ptr<Connection> connection;

    ~ThreadConnection()
    {
        if (!connection)
            return;
        for (const WindowPointer& window : connection->allWindows()) {
            window->destroyed = true;
            WindowRegistry::instance().remove(window->id);
        }
        connection->byXid.clear();
        connection->windows.clear();
        connection->failCalls();
        connection.reset();
    }
};

namespace {

thread_local ThreadConnection threadConnection;
std::once_flag xlibReady;

// Xlib must be told about threads before any other call; the error handlers replace the default ones that
// end the process.
void prepareXlib()
{
    XInitThreads();
    ErrorTrap::installHandler();
    DisplayLoss::installHandlers();
}

constexpr std::size_t maximumPostedInput = 4096;

bool isInputMessage(UINT message)
{
    return (message >= WM_KEYDOWN && message <= WM_CHAR) || (message >= WM_MOUSEMOVE && message <= WM_MOUSEWHEEL);
}

bool sameMessage(const MSG& a, const MSG& b)
{
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.lParam == b.lParam;
}

// Said once: a program without a display fails every window it tries, and the first failure tells why.
void reportUnreachableDisplay()
{
    static std::atomic<bool> reported{false};
    if (reported.exchange(true))
        return;
    const char* name = XDisplayName(nullptr);
    std::string text = name && *name ? "Cannot open the X display \"" + std::string(name) + "\".\n"
                                     : std::string("Cannot open an X display: DISPLAY is not set.\n");
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// NOTE: a write to the socket of a server that has just gone raises SIGPIPE in the writing thread, which
// would end the process by a signal before the display loss is reported. Blocked in the threads that talk
// to the server, the write fails with EPIPE instead; the rest of the program keeps its own SIGPIPE.
void blockBrokenPipeSignal()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

} // namespace

std::shared_ptr<Connection> Connection::current()
{
    return threadConnection.connection;
}

Display* Connection::openDisplay()
{
    std::call_once(xlibReady, prepareXlib);
    blockBrokenPipeSignal();
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        reportUnreachableDisplay();
    return display;
}

std::shared_ptr<Connection> Connection::forCurrentThread()
{
    if (threadConnection.connection)
        return threadConnection.connection;
    Display* display = openDisplay();
    if (!display)
        return nullptr;
    auto connection = std::make_shared<Connection>(display, currentThreadId());
    createMessageQueue();
    connection->attachToThread();
    threadConnection.connection = connection;
    return connection;
}

void Connection::releaseCurrentIfIdle()
{
    std::shared_ptr<Connection>& connection = threadConnection.connection;
    if (!connection || connection->hasWindows())
        return;
    connection->detachFromThread();
    connection->failCalls();
    connection.reset();
}

Connection::Connection(Display* display, ThreadId owner)
    : xDisplay(display), xScreen(DefaultScreen(display)), rootWindow(RootWindow(display, xScreen)), ownerThread(owner)
{
    wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
    wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    utf8String = XInternAtom(display, "UTF8_STRING", False);
    // Held keys then repeat as presses only, so a repeat is told from a new press by the key's state.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    keyboard.load(display);
    DisplayLoss::watch(display, &broken);
}

Connection::~Connection()
{
    XCloseDisplay(xDisplay);
    DisplayLoss::unwatch(xDisplay, &broken);
}

void Connection::attachToThread()
{
    WindowEventSource source;
    source.fd = ConnectionNumber(xDisplay);
    source.drain = &Connection::drainSource;
    source.dispatch = &Connection::dispatchSource;
    source.context = this;
    setWindowEventSource(source);
}

void Connection::detachFromThread()
{
    clearWindowEventSource();
}

void Connection::addWindow(const WindowPointer& window)
{
    byXid[window->xid] = window;
    windows.push_back(window);
}

void Connection::removeWindow(const WindowState& window)
{
    byXid.erase(window.xid);
    windows.erase(std::remove_if(windows.begin(), windows.end(),
                                 [&](const WindowPointer& each) { return each.get() == &window; }),
                  windows.end());
}

void Connection::rekeyWindow(::Window previous, const WindowPointer& window)
{
    byXid.erase(previous);
    byXid[window->xid] = window;
}

WindowPointer Connection::windowByXid(::Window xid) const
{
    auto found = byXid.find(xid);
    if (found == byXid.end() || found->second->destroyed)
        return nullptr;
    return found->second;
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
    // NOTE: XPending also reads what has arrived on the socket and flushes our requests, so nothing that
    // Xlib already buffered is left behind when the thread goes back to poll().
    while (threadConnection.connection == self && XPending(xDisplay)) {
        XEvent event;
        XNextEvent(xDisplay, &event);
        translateEvent(*this, event);
    }
    if (broken && !carriedOn)
        carryOnWithoutServer();
    postPaints();
}

// Another client killed the connection, and the server with it destroyed every window of it: the windows
// go as if that client had destroyed them one by one. The socket reads its end for ever: it is no longer
// polled.
void Connection::carryOnWithoutServer()
{
    carriedOn = true;
    WindowEventSource source;
    source.drain = &Connection::drainSource;
    source.dispatch = &Connection::dispatchSource;
    source.context = this;
    setWindowEventSource(source);
    for (const WindowPointer& window : windows) {
        bool wasLost = window->lost.exchange(true);
        if (window->isTopLevel() && !wasLost)
            post(*window, WM_CLOSE, 0, 0);
    }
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

} // namespace tessera::platform::x11
