// Runs the demonstration in its run folder for a few seconds, saves a screenshot of its window as a
// binary PPM, closes the window as a window manager would and prints the exit code.
// Usage: tessera-demo-capture <run folder> <output.ppm> [seconds]
#include "DemoDriver.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace std::chrono_literals;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <run folder> <output.ppm> [seconds]\n", argv[0]);
        return 2;
    }
    int seconds = argc > 3 ? std::atoi(argv[3]) : 5;
    e2e::Display display;
    e2e::DemoProcess process(e2e::demoPath(), argv[1], {}, true);
    auto window = display.waitForWindow("Tessera", 30s);
    if (!window) {
        auto code = process.waitForExit(1s);
        std::printf("%s", process.output().c_str());
        std::printf("\nno window appeared (exit code %d)\n", code ? *code : -1);
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    e2e::Screenshot shot = display.capture(*window);
    FILE* file = std::fopen(argv[2], "wb");
    if (!file) {
        std::perror(argv[2]);
        return 1;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", shot.width, shot.height);
    std::fwrite(shot.rgb.data(), 1, shot.rgb.size(), file);
    std::fclose(file);
    display.sendDeleteWindow(*window);
    auto code = process.waitForExit(5s);
    std::printf("%s", process.output().c_str());
    if (!code) {
        std::printf("the demo did not end after its window was closed\n");
        return 1;
    }
    std::printf("exit code %d\n", *code);
    return *code == 1 ? 0 : 1;
}
