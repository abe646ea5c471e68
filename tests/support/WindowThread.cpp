/*
 * Runs posted jobs and dispatches window messages on one thread until the destructor posts
 * WM_QUIT.
 */
#include "WindowThread.h"

namespace tessera::test {

using namespace platform;

WindowThread::WindowThread()
{
    std::promise<ThreadId> started;
    auto future = started.get_future();
    thread = std::thread([this, &started] { run(started); });
    id = future.get();
}

WindowThread::~WindowThread()
{
    postThreadMessage(id, WM_QUIT, 0, 0);
    thread.join();
}

void WindowThread::run(std::promise<ThreadId>& started)
{
    // The queue must exist before the id is handed out, or a job posted at once could be lost.
    createMessageQueue();
    started.set_value(currentThreadId());
    MSG message;
    while (getMessage(message)) {
        if (message.hwnd) {
            translateMessage(message);
            dispatchMessage(message);
        } else if (message.message == jobMessage) {
            (*reinterpret_cast<std::function<void()>*>(message.wParam))();
        }
    }
}

} // namespace tessera::test
