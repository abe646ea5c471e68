#include <platform/Fatal.h>
#include <platform/Thread.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tessera::platform::test {
namespace {

// What the handler does once it is called: end with its own code, or return to the platform.
std::atomic<int> handlerCode{0};
std::atomic<int> handlerCalls{0};

void endingHandler(Fatal, const char*)
{
    ++handlerCalls;
    if (int code = handlerCode.load())
        endProcessNow(code);
}

// The handler owns the end; without one, or when it returns, the platform ends the process with 255.
TEST(FatalTest, TheHandlerDecidesTheEndAndWithoutOneTheCodeIs255)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        FatalHandler handler;
        int handlerEndsWith;
        int expected;
    };
    const Case cases[] = {
        {"no handler", nullptr, 0, FATAL_EXIT_CODE},
        {"a handler that ends the process", &endingHandler, 3, 3},
        {"a handler that returns", &endingHandler, 0, FATAL_EXIT_CODE},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        EXPECT_EXIT(
            {
                handlerCode = each.handlerEndsWith;
                setFatalHandler(each.handler);
                reportFatal(Fatal::DISPLAY_LOST, ":9");
            },
            testing::ExitedWithCode(each.expected), "");
    }
}

void slowHandler(Fatal, const char*)
{
    ++handlerCalls;
    sleep(300);
    endProcessNow(handlerCalls.load() == 1 ? 4 : 5);
}

// Every thread meets the same loss: the first one's report ends the process, the others wait for it.
TEST(FatalTest, ASecondReportWaitsForTheFirstOnesEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setFatalHandler(&slowHandler);
            std::thread([] { reportFatal(Fatal::DISPLAY_LOST, ":9"); }).detach();
            sleep(50);
            reportFatal(Fatal::DISPLAY_LOST, ":9");
        },
        testing::ExitedWithCode(4), "");
}

} // namespace
} // namespace tessera::platform::test
