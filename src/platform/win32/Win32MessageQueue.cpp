#include "Win32MessageQueue.h"
#include "Win32Api.h"

#include <deque>
#include <memory>
#include <mutex>
#include <unordered_map>

// NOTE: outside the namespace, where the macro's HWND is the system's, not the portable one.
static const ::HWND messageOnlyParent = HWND_MESSAGE;

namespace tessera::platform {

namespace {

// Posts wait in a box of the thread's own, and the thread's system queue gets one doorbell message while
// the box holds something its owner has not been told of. A system message for every post would cost a
// round trip to Wine's server each (about 90 us with eight posters), and a flood of them would run into
// the system queue's limit of 10 000 messages. The doorbell goes to a message-only window of the thread,
// so a modal loop the system runs on the thread (moving or sizing a window) dispatches it to that window
// instead of dropping it as it drops plain thread messages; the posts stay in the box for the next
// getMessage.
constexpr UINT DOORBELL_MESSAGE = WM_APP + 0x3FF0;
constexpr UINT WAKE_MESSAGE = WM_APP + 0x3FF1;
constexpr wchar_t QUEUE_CLASS[] = L"tessera::platform::queue";
// Posts taken one after the other before the system queue gets a turn: a flood of posts must not keep
// paints, input and messages sent from other threads waiting.
constexpr int POSTS_PER_TURN = 64;

struct PostBox {
    std::mutex lock;
    std::deque<MSG> messages;
    // A doorbell is in the system queue and has not been taken.
    bool rung = false;

    bool pop(MSG& message)
    {
        std::lock_guard guard(lock);
        if (messages.empty())
            return false;
        message = messages.front();
        messages.pop_front();
        return true;
    }

    void answered()
    {
        std::lock_guard guard(lock);
        rung = false;
    }
};

// Until the thread takes a message or makes a window its queue has no window: the doorbell then goes
// to the thread itself. Making a window costs a thread as much as starting it does under Wine, and
// most threads (a ticker's) never read their queue.
struct Receiver {
    ::HWND window = nullptr;
    ::DWORD thread = 0;
    std::shared_ptr<PostBox> box;

    bool ring(UINT message) const
    {
        return window ? ::PostMessageW(window, message, 0, 0) != 0 : ::PostThreadMessageW(thread, message, 0, 0) != 0;
    }
};

// The queue windows and boxes by thread, for posters; a closed or ended queue is not listed.
class QueueRegistry {
public:
    // Posts under the lock, so that a queue being closed never takes a post after it said it was closed.
    template <typename Post>
    bool withReceiver(ThreadId thread, Post post)
    {
        std::lock_guard lock(mutex);
        auto found = receivers.find(thread);
        return found != receivers.end() && post(found->second);
    }

    void add(ThreadId thread, const Receiver& receiver)
    {
        std::lock_guard lock(mutex);
        receivers[thread] = receiver;
    }

    void remove(ThreadId thread)
    {
        std::lock_guard lock(mutex);
        receivers.erase(thread);
    }

    void setWindow(ThreadId thread, ::HWND window)
    {
        std::lock_guard lock(mutex);
        auto found = receivers.find(thread);
        if (found != receivers.end())
            found->second.window = window;
    }

private:
    std::mutex mutex;
    std::unordered_map<ThreadId, Receiver> receivers;
};

QueueRegistry& registry()
{
    // Never destroyed: threads may still end while static objects are torn down at exit.
    static QueueRegistry* instance = new QueueRegistry;
    return *instance;
}

bool registerQueueClass();

// The calling thread's queue. Its destructor covers threads the platform did not start.
struct OwnQueue {
    ::HWND window = nullptr;
    ThreadId id = 0;
    bool closed = false;
    std::shared_ptr<PostBox> box;
    // Posts taken since the system queue last had its turn.
    int postsInARow = 0;
    ::MSG last{};

    void destroy()
    {
        if (!box)
            return;
        registry().remove(id);
        if (window)
            ::DestroyWindow(window);
        window = nullptr;
        box.reset();
    }

    // Before the thread takes a message or a modal loop can run on it.
    void makeWindow()
    {
        if (window || !box || !registerQueueClass())
            return;
        // A pop-up has no caption whose metrics the system works out: under Wine it is made in a
        // quarter of the time an overlapped window takes.
        window = ::CreateWindowExW(0, QUEUE_CLASS, L"", WS_POPUP, 0, 0, 0, 0, messageOnlyParent, nullptr,
                                   ::GetModuleHandleW(nullptr), nullptr);
        if (!window)
            return;
        if (!closed)
            registry().setWindow(id, window);
        // A doorbell that went to the thread could be dropped by a modal loop: the window gets one too.
        std::lock_guard guard(box->lock);
        if (box->rung)
            ::PostMessageW(window, DOORBELL_MESSAGE, 0, 0);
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

// Reached only through a loop that is not the framework's (a modal loop of the system): the posts stay
// in the box, and the next post rings again.
LRESULT CALLBACK queueProcedure(::HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == DOORBELL_MESSAGE) {
        if (ownQueue->box)
            ownQueue->box->answered();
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

// Takes one message: posts first, but the system queue gets a turn after every few of them. False when
// nothing could be taken.
bool take(MSG& message, bool wait)
{
    OwnQueue& own = ownQueueRecord();
    own.makeWindow();
    for (;;) {
        if (own.postsInARow < POSTS_PER_TURN && own.box && own.box->pop(message)) {
            ++own.postsInARow;
            return true;
        }
        const bool turn = own.postsInARow >= POSTS_PER_TURN;
        own.postsInARow = 0;
        ::MSG native;
        if (wait && !turn) {
            // 0 for WM_QUIT, which is taken like any other message; -1 on failure.
            if (::GetMessageW(&native, nullptr, 0, 0) == -1)
                return false;
        } else if (!::PeekMessageW(&native, nullptr, 0, 0, PM_REMOVE)) {
            if (turn)
                continue;
            return false;
        }
        if (native.hwnd == own.window || !native.hwnd) {
            if (native.message == DOORBELL_MESSAGE && own.box)
                own.box->answered();
            if (native.message == DOORBELL_MESSAGE || native.message == WAKE_MESSAGE)
                continue;
        }
        own.last = native;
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

void prepareForWindows()
{
    if (OwnQueue* own = findOwnQueue())
        own->makeWindow();
}

} // namespace win32

bool createMessageQueue()
{
    if (ownQueue->box)
        return true;
    // The thread's system queue, for doorbells before its window exists.
    ::MSG none;
    ::PeekMessageW(&none, nullptr, 0, 0, PM_NOREMOVE);
    ownQueue->id = currentThreadId();
    ownQueue->closed = false;
    ownQueue->box = std::make_shared<PostBox>();
    registry().add(ownQueue->id, Receiver{nullptr, ::GetCurrentThreadId(), ownQueue->box});
    return true;
}

bool hasMessageQueue()
{
    OwnQueue* own = findOwnQueue();
    return own && own->box != nullptr;
}

void closeMessageQueue()
{
    if (!ownQueue->box || ownQueue->closed)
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
    // Messages for a window wait in the box too: posting order holds for all of them.
    return registry().withReceiver(thread, [&message](const Receiver& receiver) {
        std::lock_guard guard(receiver.box->lock);
        receiver.box->messages.push_back(message);
        if (receiver.box->rung)
            return true;
        receiver.box->rung = receiver.ring(DOORBELL_MESSAGE);
        if (!receiver.box->rung)
            receiver.box->messages.pop_back();
        return receiver.box->rung;
    });
}

bool wakeThread(ThreadId thread)
{
    return registry().withReceiver(thread, [](const Receiver& receiver) { return receiver.ring(WAKE_MESSAGE); });
}

bool getMessage(MSG& message)
{
    if (!ownQueue->box)
        return false;
    // A closed queue keeps what was already queued readable, but nothing more will come to wait for.
    if (!take(message, !ownQueue->closed))
        return false;
    return message.message != WM_QUIT;
}

bool peekMessage(MSG& message)
{
    return ownQueue->box && take(message, false);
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
