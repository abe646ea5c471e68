#pragma once

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace tessera::test {

// An Xvfb of the test's own, of a screen size such as "2048x1536x24" and a physical size of 96 dots per
// inch, for tests that change what the whole server shares (its resource database, its monitors); DISPLAY
// names it while it runs, and the one before comes back after.
class OwnXServer {
public:
    explicit OwnXServer(const std::string& screen)
    {
        const char* previous = std::getenv("DISPLAY");
        before = previous ? previous : "";
        for (int attempt = 0; attempt < 20 && name.empty(); ++attempt)
            start(800 + (int(getpid()) + attempt * 7) % 200, screen);
        if (!name.empty())
            setenv("DISPLAY", name.c_str(), 1);
    }
    ~OwnXServer()
    {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (!before.empty())
            setenv("DISPLAY", before.c_str(), 1);
        else
            unsetenv("DISPLAY");
    }
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    bool started() const { return !name.empty(); }
    // ":N".
    const std::string& display() const { return name; }

private:
    void start(int number, const std::string& screen)
    {
        std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
        if (access(lock.c_str(), F_OK) == 0)
            return;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            std::string display = ":" + std::to_string(number);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-dpi",
                   "96", "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string written;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            written += c;
        close(fds[0]);
        if (written == std::to_string(number)) {
            name = ":" + written;
            return;
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }

    pid_t pid = -1;
    std::string name;
    std::string before;
};

} // namespace tessera::test
