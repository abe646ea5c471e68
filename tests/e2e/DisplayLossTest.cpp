// The demonstration when its display is missing, when its window is destroyed by another client, and when
// the X server goes away under it: it ends, with a known exit code and a word, and never hangs or crashes.
#include "DemoDriver.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// After the test framework, whose templates the X macros would break.
#include <X11/Xlib.h>

using namespace std::chrono_literals;

namespace {

bool isFreeNumber(int n)
{
    std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
    std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    return access(socket.c_str(), F_OK) != 0 && access(lock.c_str(), F_OK) != 0;
}

// A display number no server answers on, in a range of these tests (each process starts elsewhere in it);
// skip passes over as many free ones first.
std::string freeNumber(int skip = 0)
{
    const int first = 600, count = 200;
    int start = int(getpid()) % count;
    for (int i = 0; i < count; ++i) {
        int n = first + (start + i) % count;
        if (isFreeNumber(n) && skip-- == 0)
            return std::to_string(n);
    }
    return {};
}

// Sets (or, given null, unsets) DISPLAY for the processes started while it lives.
class DisplaySetting {
public:
    explicit DisplaySetting(const char* value)
    {
        if (const char* old = std::getenv("DISPLAY"))
            previous = old;
        if (value)
            setenv("DISPLAY", value, 1);
        else
            unsetenv("DISPLAY");
    }
    ~DisplaySetting()
    {
        if (previous)
            setenv("DISPLAY", previous->c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    DisplaySetting(const DisplaySetting&) = delete;
    DisplaySetting& operator=(const DisplaySetting&) = delete;

private:
    std::optional<std::string> previous;
};

// An X server of the test's own, which the test may kill. Its number is taken from a range of its own,
// away from the displays of the machine and of the test script; another process may take a free number
// first, then the next one is tried.
class OwnServer {
public:
    OwnServer()
    {
        for (int attempt = 0; attempt < 5 && name.empty(); ++attempt)
            start(freeNumber(attempt));
    }
    ~OwnServer() { kill(); }
    OwnServer(const OwnServer&) = delete;
    OwnServer& operator=(const OwnServer&) = delete;

    const std::string& display() const { return name; }

    void kill()
    {
        if (serverPid <= 0)
            return;
        ::kill(serverPid, SIGKILL);
        waitpid(serverPid, nullptr, 0);
        serverPid = -1;
        // A killed server leaves its lock and socket behind.
        if (!name.empty()) {
            std::string number = name.substr(1);
            unlink(("/tmp/.X" + number + "-lock").c_str());
            unlink(("/tmp/.X11-unix/X" + number).c_str());
        }
    }

private:
    void start(const std::string& number)
    {
        int fds[2];
        if (number.empty() || pipe(fds) != 0)
            return;
        serverPid = fork();
        if (serverPid == 0) {
            close(fds[0]);
            std::string fd = std::to_string(fds[1]);
            std::string display = ":" + number;
            execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                   "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it listens.
        std::string written;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            written += c;
        close(fds[0]);
        if (written == number) {
            name = ":" + number;
        } else {
            // It found the number taken and ended.
            ::kill(serverPid, SIGKILL);
            waitpid(serverPid, nullptr, 0);
            serverPid = -1;
        }
    }

    pid_t serverPid = -1;
    std::string name;
};

bool endedBySignal(int code)
{
    return code > 128 && code < 128 + 65;
}

} // namespace

// Without a display the program says which display it could not open and ends at once with -1.
TEST(NoDisplayTest, EndsAtOnceWithExitCode255NamingTheDisplay)
{
    struct Case {
        std::optional<std::string> display;
        std::string named;
    };
    OwnServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    const std::string unused = ":" + freeNumber();
    const std::string noSuchScreen = server.display() + ".9";
    const Case cases[] = {
        {std::nullopt, "DISPLAY"},
        {unused, unused},
        {noSuchScreen, noSuchScreen},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.display ? *each.display : "DISPLAY unset");
        std::optional<e2e::DemoProcess> process;
        {
            DisplaySetting setting(each.display ? each.display->c_str() : nullptr);
            process.emplace(e2e::demoPath(), e2e::runFolder());
        }
        std::optional<int> code = process->waitForExit(5s);
        ASSERT_TRUE(code.has_value()) << "still running 5 s after start";
        EXPECT_EQ(*code, 255);
        std::string output = process->output();
        EXPECT_NE(output.find(each.named), std::string::npos) << output;
    }
}

// Another client destroys the demo's window without asking it to close (as `xdotool windowclose` does), or
// kills the demo's connection with the window (as `xdotool windowkill` does): the demo takes it as the
// window closing and ends as after a close, with exit code 1. The moments vary so that paints are caught
// midway.
TEST(WindowDestroyedTest, EndsWithExitCode1)
{
    e2e::Display display;
    struct Way {
        const char* name;
        void (*destroy)(::Display*, e2e::WindowId);
    };
    const Way ways[] = {
        {"XDestroyWindow", [](::Display* d, e2e::WindowId w) { XDestroyWindow(d, w); }},
        {"XKillClient", [](::Display* d, e2e::WindowId w) { XKillClient(d, w); }},
    };
    for (const Way& way : ways) {
        for (auto delay : {0ms, 130ms, 1000ms, 2500ms}) {
            SCOPED_TRACE(std::string(way.name) + " " + std::to_string(delay.count()) + " ms after it was shown");
            e2e::DemoProcess process(e2e::demoPath(), e2e::runFolder());
            auto window = display.waitForWindow("Tessera", 20s);
            ASSERT_TRUE(window.has_value()) << process.output();
            std::this_thread::sleep_for(delay);
            way.destroy(display.get(), *window);
            XSync(display.get(), False);
            std::optional<int> code = process.waitForExit(5s);
            ASSERT_TRUE(code.has_value()) << "still running 5 s after its window was destroyed";
            EXPECT_EQ(*code, 1) << process.output() << process.errors();
        }
    }
}

// The window asked to close or destroyed by another client as soon as it exists, while the demo still
// builds its scene and before its application loop has begun: the demo ends as after any close.
TEST(WindowDestroyedTest, ACloseOrDestroyWhileItStartsEndsItWithExitCode1)
{
    e2e::Display display;
    struct Way {
        const char* name;
        void (*close)(const e2e::Display&, e2e::WindowId);
    };
    const Way ways[] = {
        {"WM_DELETE_WINDOW", [](const e2e::Display& d, e2e::WindowId w) { d.sendDeleteWindow(w); }},
        {"XDestroyWindow", [](const e2e::Display& d, e2e::WindowId w) { XDestroyWindow(d.get(), w); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        e2e::DemoProcess process(e2e::demoPath(), e2e::runFolder());
        auto window = display.waitForWindow("Tessera", 20s, false);
        ASSERT_TRUE(window.has_value()) << process.output();
        way.close(display, *window);
        XSync(display.get(), False);
        std::optional<int> code = process.waitForExit(10s);
        ASSERT_TRUE(code.has_value()) << "still running 10 s after its window was closed while it started";
        EXPECT_EQ(*code, 1) << process.output() << process.errors();
    }
}

// The X server killed at random moments of the first 3 seconds: every run ends within a few seconds with
// exit code 255 and a word about the display, never by a signal. TESSERA_DISPLAY_KILLS sets the count.
TEST(ServerLossTest, EveryKillEndsWithExitCode255)
{
    const char* setting = std::getenv("TESSERA_DISPLAY_KILLS");
    const int kills = setting ? std::atoi(setting) : 40;
    std::mt19937 random(13);
    std::uniform_int_distribution<int> moment(0, 3000);
    int crashes = 0, hangs = 0, others = 0;
    for (int round = 0; round < kills; ++round) {
        OwnServer server;
        ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
        std::optional<e2e::DemoProcess> process;
        {
            DisplaySetting displaySetting(server.display().c_str());
            process.emplace(e2e::demoPath(), e2e::runFolder());
        }
        int at = moment(random);
        std::this_thread::sleep_for(std::chrono::milliseconds(at));
        server.kill();
        std::optional<int> code = process->waitForExit(10s);
        std::string output = code ? process->output() : std::string();
        if (!code) {
            ++hangs;
            ADD_FAILURE() << "round " << round << ", killed at " << at << " ms: still running 10 s later";
        } else if (endedBySignal(*code)) {
            ++crashes;
            ADD_FAILURE() << "round " << round << ", killed at " << at << " ms: ended by signal " << *code - 128 << "\n"
                          << output;
        } else if (*code != 255 || output.find(server.display()) == std::string::npos) {
            ++others;
            ADD_FAILURE() << "round " << round << ", killed at " << at << " ms: exit code " << *code << "\n" << output;
        }
    }
    std::printf("%d kills of the X server: %d crashes, %d hangs, %d other endings\n", kills, crashes, hangs, others);
}
