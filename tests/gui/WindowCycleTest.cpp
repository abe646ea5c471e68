#include "RecordingWindows.h"

#include <tessera/application/Message.h>
#include <tessera/graphics3d/Context.h>

#ifdef _WIN32
#include <platform/win32/Win32Api.h>

#include <vector>
#else
#include <filesystem>
#endif

namespace tessera::gui::test {
namespace {

// The process's open descriptors (its handles, on Windows).
std::size_t openDescriptors()
{
#ifdef _WIN32
    // NOTE: GetProcessHandleCount answers 0 under Wine; the system's table of handles answers on both.
    struct Entry {
        void* object;
        ::ULONG_PTR process;
        ::ULONG_PTR handle;
        ::ULONG access;
        ::USHORT backTrace;
        ::USHORT type;
        ::ULONG attributes;
        ::ULONG reserved;
    };
    struct Table {
        ::ULONG_PTR count;
        ::ULONG_PTR reserved;
        Entry entries[1];
    };
    constexpr ::ULONG SYSTEM_EXTENDED_HANDLE_INFORMATION = 64;
    constexpr ::LONG INFO_LENGTH_MISMATCH = static_cast<::LONG>(0xC0000004);
    using Query = ::LONG(WINAPI*)(::ULONG, void*, ::ULONG, ::ULONG*);
    auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    std::vector<char> buffer(1 << 20);
    ::ULONG length = 0;
    ::LONG status = 0;
    while ((status = query(SYSTEM_EXTENDED_HANDLE_INFORMATION, buffer.data(), static_cast<::ULONG>(buffer.size()),
                           &length)) == INFO_LENGTH_MISMATCH)
        buffer.resize(buffer.size() * 2);
    EXPECT_EQ(status, 0) << "the table of handles";
    const auto* table = reinterpret_cast<const Table*>(buffer.data());
    std::size_t count = 0;
    for (::ULONG_PTR i = 0; status == 0 && i < table->count; ++i)
        count += table->entries[i].process == ::GetCurrentProcessId();
    return count;
#else
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
#endif
}

#ifdef _WIN32
// NOTE: Wine makes handles of its own over the first cycles (up to the tenth here), and its count moves by
// one or two from cycle to cycle as its own threads come and go. A handle that each cycle kept would leave
// ninety more after the last.
constexpr int WARM_UP_CYCLES = 10;
constexpr std::size_t HANDLE_NOISE = 5;
#else
constexpr int WARM_UP_CYCLES = 0;
#endif

// Windows with an OpenGL view opened and closed many times give back their threads, display connections, GL
// contexts and messages (the sanitizer build checks the memory).
TEST(WindowCycleTest, HundredOpenCloseCyclesWithAnOpenGLViewLeaveNothingBehind)
{
    Watchdog watchdog(600s);
    Recorder recorder;
    // One cycle first, so that what stays for the process's lifetime (GL driver state, pools) is there.
    std::size_t descriptors = 0;
    std::size_t contexts = 0;
    std::size_t renders = 0;
    for (int cycle = 0; cycle <= 100; ++cycle) {
        auto window = make<RecordingWindow>(recorder);
        auto view = make<RecordingOpenGL>(recorder, Rectangle{0, 0, 600, 500});
        view->setResizeFlags(0x33);
        window->addView(view);
        ASSERT_TRUE(window->open()) << "cycle " << cycle;
        ASSERT_TRUE(recorder.waitFor("render")) << "cycle " << cycle;
        platform::invalidateRect(view->getHandle(), nullptr, platform::TRUE);
        ASSERT_TRUE(window->close()) << "cycle " << cycle;
        EXPECT_EQ(view->getOpenGLContext(), nullptr);
        window = nullptr;
        EXPECT_EQ(view->getReferenceCount(), 1);
        renders += recorder.count("render");
        recorder.clear();
        if (cycle == WARM_UP_CYCLES)
            descriptors = openDescriptors();
        if (cycle == 0)
            contexts = graphics3d::Context::all().getCount();
    }
#ifdef _WIN32
    EXPECT_LE(openDescriptors(), descriptors + HANDLE_NOISE) << "display connections and queues are closed";
#else
    EXPECT_EQ(openDescriptors(), descriptors) << "display connections and queues are closed";
#endif
    EXPECT_EQ(graphics3d::Context::all().getCount(), contexts);
    EXPECT_GE(renders, 101u);
}

} // namespace
} // namespace tessera::gui::test
