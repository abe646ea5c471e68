#include "Win32MessageQueue.h"
#include "Win32Api.h"

#include <deque>
#include <mutex>
#include <unordered_map>

// NOTE: outside the namespace, where the macro's HWND is the system's, not the portable one.
static const ::HWND messageOnlyParent = HWND_MESSAGE;

namespace tessera::platform {

namespace {

// A thread's queue is the system's own, reached through a message-only window of that thread. Thread
// messages travel as RELAY_MESSAGE carrying the message record: a modal loop the system runs on the thread
// (moving or sizing a window) dispatches them to the queue window instead of dropping them as it drops
// plain thread messages, and the queue window keeps them for the next getMessage.
constexpr UINT RELAY_MESSAGE = WM_APP + 0x3FF0;
constexpr UINT WAKE_MESSAGE = WM_APP + 0x3FF1;
constexpr wchar_t QUEUE_CLASS[] = L"tessera::platform::queue";

// The queue windows by thread, for posters; a closed or ended queue is not listed.
class QueueRegistry {
public:
    // Posts under the lock, so that a queue being closed never takes a post after it said it was closed.
    template <typename Post>
    bool withWindow(ThreadId thread, Post post)
    {
        std::lock_guard lock(mutex);
        auto found = windows.find(thread);
        return found != windows.end() && post(found->second);
    }

    void add(ThreadId thread, ::HWND window)
    {
        std::lock_guard lock(mutex);
        windows[thread] = window;
    }

    void remove(ThreadId thread)
    {
        std::lock_guard lock(mutex);
        windows.erase(thread);
    }

private:
    std::mutex mutex;
    std::unordered_map<ThreadId, ::HWND> windows;
};

QueueRegistry& registry()
{
    // Never destroyed: threads may still end while static objects are torn down at exit.
    static QueueRegistry* instance = new QueueRegistry;
    return *instance;
}

// The calling thread's queue. Its destructor covers threads the platform did not start.
struct OwnQueue {
    ::HWND window = nullptr;
    ThreadId id = 0;
    bool closed = false;
    std::deque<MSG> rescued;
    ::MSG last{};

    void destroy()
    {
        if (!window)
            return;
        registry().remove(id);
        ::MSG pending;
        while (::PeekMessageW(&pending, window, RELAY_MESSAGE, RELAY_MESSAGE, PM_REMOVE))
            delete reinterpret_cast<MSG*>(pending.lParam);
        ::DestroyWindow(window);
        window = nullptr;
        rescued.clear();
    }
};

// NOTE: not a thread_local object: MinGW's emulated TLS may free such an object's storage before its
// destructor runs at thread exit. A fiber-local slot's callback ends the queue of any thread instead,
// also of threads the platform did not start.
void WINAPI endQueue(void* queue)
{
    if (OwnQueue* own = static_cast<OwnQueue*>(queue)) {
        own->destroy();
        delete own;
    }
}

::DWORD queueSlot()
{
    static const ::DWORD slot = ::FlsAlloc(endQueue);
    return slot;
}

OwnQueue* findOwnQueue()
{
    ::DWORD saved = ::GetLastError();
    OwnQueue* own = static_cast<OwnQueue*>(::FlsGetValue(queueSlot()));
    ::SetLastError(saved);
    return own;
}

// The calling thread's record; a thread without a queue gets one with no window.
OwnQueue& ownQueueRecord()
{
    OwnQueue* own = findOwnQueue();
    if (!own) {
        own = new OwnQueue;
        ::FlsSetValue(queueSlot(), own);
    }
    return *own;
}

struct OwnQueueAccess {
    OwnQueue* operator->() const { return &ownQueueRecord(); }
};
const OwnQueueAccess ownQueue;

LRESULT CALLBACK queueProcedure(::HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == RELAY_MESSAGE) {
        MSG* relayed = reinterpret_cast<MSG*>(lParam);
        ownQueue->rescued.push_back(*relayed);
        delete relayed;
        return 0;
    }
    if (message == WAKE_MESSAGE)
        return 0;
    return ::DefWindowProcW(window, message, wParam, lParam);
}

bool registerQueueClass()
{
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = queueProcedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = QUEUE_CLASS;
        return ::RegisterClassExW(&windowClass) != 0;
    }();
    return registered;
}

MSG toPortable(const ::MSG& native)
{
    return MSG{win32::handle_cast<platform::HWND>(native.hwnd), native.message, native.wParam, native.lParam};
}

// The message as the system gave it (time, point) when it is the one getMessage answered last.
::MSG toNative(const MSG& message)
{
    ::MSG native = ownQueue->last;
    if (native.hwnd != win32::handle_cast<::HWND>(message.hwnd) || native.message != message.message ||
        native.wParam != message.wParam || native.lParam != message.lParam) {
        native = ::MSG{};
        native.hwnd = win32::handle_cast<::HWND>(message.hwnd);
        native.message = message.message;
        native.wParam = message.wParam;
        native.lParam = message.lParam;
        native.time = ::GetMessageTime();
    }
    return native;
}

// Takes one message: the rescued ones first, then the system queue. False when nothing could be taken.
bool take(MSG& message, bool wait)
{
    for (;;) {
        if (!ownQueue->rescued.empty()) {
            message = ownQueue->rescued.front();
            ownQueue->rescued.pop_front();
            return true;
        }
        ::MSG native;
        if (wait) {
            // 0 for WM_QUIT, which is taken like any other message; -1 on failure.
            if (::GetMessageW(&native, nullptr, 0, 0) == -1)
                return false;
        } else if (!::PeekMessageW(&native, nullptr, 0, 0, PM_REMOVE)) {
            return false;
        }
        if (native.hwnd == ownQueue->window && native.message == WAKE_MESSAGE)
            continue;
        if (native.hwnd == ownQueue->window && native.message == RELAY_MESSAGE) {
            MSG* relayed = reinterpret_cast<MSG*>(native.lParam);
            message = *relayed;
            delete relayed;
            return true;
        }
        ownQueue->last = native;
        message = toPortable(native);
        return true;
    }
}

} // namespace

namespace win32 {

void destroyCurrentMessageQueue()
{
    if (OwnQueue* own = findOwnQueue())
        own->destroy();
}

} // namespace win32

bool createMessageQueue()
{
    if (ownQueue->window)
        return true;
    if (!registerQueueClass())
        return false;
    ::HWND window = ::CreateWindowExW(0, QUEUE_CLASS, L"", 0, 0, 0, 0, 0, messageOnlyParent, nullptr,
                                      ::GetModuleHandleW(nullptr), nullptr);
    if (!window)
        return false;
    ownQueue->window = window;
    ownQueue->id = currentThreadId();
    ownQueue->closed = false;
    registry().add(ownQueue->id, window);
    return true;
}

bool hasMessageQueue()
{
    OwnQueue* own = findOwnQueue();
    return own && own->window != nullptr;
}

void closeMessageQueue()
{
    if (!ownQueue->window || ownQueue->closed)
        return;
    ownQueue->closed = true;
    registry().remove(ownQueue->id);
}

bool postThreadMessage(ThreadId thread, UINT message, WPARAM wParam, LPARAM lParam)
{
    return postThreadMessage(thread, MSG{nullptr, message, wParam, lParam});
}

bool postThreadMessage(ThreadId thread, const MSG& message)
{
    return registry().withWindow(thread, [&message](::HWND queueWindow) {
        if (message.hwnd)
            return ::PostMessageW(win32::handle_cast<::HWND>(message.hwnd), message.message, message.wParam,
                                  message.lParam) != 0;
        MSG* relayed = new MSG(message);
        if (::PostMessageW(queueWindow, RELAY_MESSAGE, 0, reinterpret_cast<LPARAM>(relayed)))
            return true;
        delete relayed;
        return false;
    });
}

bool wakeThread(ThreadId thread)
{
    return registry().withWindow(
        thread, [](::HWND queueWindow) { return ::PostMessageW(queueWindow, WAKE_MESSAGE, 0, 0) != 0; });
}

bool getMessage(MSG& message)
{
    if (!ownQueue->window)
        return false;
    // A closed queue keeps what was already queued readable, but nothing more will come to wait for.
    if (!take(message, !ownQueue->closed))
        return false;
    return message.message != WM_QUIT;
}

bool peekMessage(MSG& message)
{
    return ownQueue->window && take(message, false);
}

bool translateMessage(const MSG& message)
{
    if (!message.hwnd || !::IsWindow(win32::handle_cast<::HWND>(message.hwnd)))
        return false;
    ::MSG native = toNative(message);
    ::TranslateMessage(&native);
    return true;
}

LRESULT dispatchMessage(const MSG& message)
{
    if (!message.hwnd)
        return 0;
    ::MSG native = toNative(message);
    return ::DispatchMessageW(&native);
}

} // namespace tessera::platform
