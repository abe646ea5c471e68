#pragma once

#include <platform/MessageQueue.h>
#include <platform/Messages.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>

namespace tessera::test {

// A thread with a message loop that runs jobs handed to it and dispatches its windows' messages.
class WindowThread {
public:
    static constexpr platform::UINT jobMessage = platform::WM_USER + 77;

    WindowThread();
    ~WindowThread();
    WindowThread(const WindowThread&) = delete;
    WindowThread& operator=(const WindowThread&) = delete;

    // Runs the function on the thread and answers its result; a job that never runs ends the process.
    template <typename F>
    auto call(F function) -> decltype(function())
    {
        using Result = decltype(function());
        std::packaged_task<Result()> task(std::move(function));
        auto future = task.get_future();
        std::function<void()> job = [&task] { task(); };
        EXPECT_TRUE(platform::postThreadMessage(id, jobMessage, reinterpret_cast<platform::WPARAM>(&job), 0));
        if (future.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            ADD_FAILURE() << "the window thread did not run the job";
            std::abort();
        }
        return future.get();
    }

    platform::ThreadId threadId() const { return id; }

private:
    void run(std::promise<platform::ThreadId>& started);

    std::thread thread;
    platform::ThreadId id = 0;
};

} // namespace tessera::test
