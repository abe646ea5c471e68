// The demonstration's entry point: runs the sample application on the main thread and answers 1 once the
// window has been closed, -1 when the application could not start (its window did not open). An exception
// on any framework thread ends the process with -1 too. Ctrl-C (SIGINT) and SIGTERM end it in order, as a
// close does, with the codes a shell gives them: 130 and 143. The command line (see --help) only adds to
// that: without options the demo runs as it always has.
#include "FrameCapture.h"
#include "Options.h"
#include "SampleApplication.h"

#include <cstdio>
#include <string>

namespace {

constexpr int EXIT_CLOSED = 1;
constexpr int EXIT_BAD_OPTION = 2;
constexpr int EXIT_NO_SCREENSHOT = 3;
constexpr int EXIT_INTERRUPTED = 130; // 128 + SIGINT
constexpr int EXIT_TERMINATED = 143;  // 128 + SIGTERM

} // namespace

int main(int argc, char** argv)
{
    tessera::demo::Options options;
    std::string error;
    if (!options.parse(argc, argv, error)) {
        std::fprintf(stderr, "tessera-demo: %s\nTry \"tessera-demo --help\" for the options.\n", error.c_str());
        return EXIT_BAD_OPTION;
    }
    if (options.help) {
        std::fputs(tessera::demo::Options::usageText().c_str(), stdout);
        return 0;
    }

    if (options.headless && !tessera::application::Application::setPlatform("headless")) {
        std::fprintf(stderr, "tessera-demo: --headless: this build renders only on %s\n",
                     tessera::application::Application::getPlatformChoices());
        return EXIT_BAD_OPTION;
    }
    tessera::demo::FrameCapture capture;
    auto* application = new tessera::demo::SampleApplication(options, options.screenshot.empty() ? nullptr : &capture);
    application->quitOnInterrupt();
    bool ran = application->run();
    const tessera::application::Interruption interruption = application->getInterruption();
    application->release();
    if (!ran)
        return -1;

    if (!options.screenshot.empty() && !capture.save(options.screenshot)) {
        std::fprintf(stderr, "tessera-demo: %s: the screenshot could not be written%s\n", options.screenshot.c_str(),
                     capture.hasFrame() ? "" : " (no frame was drawn)");
        return EXIT_NO_SCREENSHOT;
    }
    switch (interruption) {
    case tessera::application::Interruption::interrupt:
        return EXIT_INTERRUPTED;
    case tessera::application::Interruption::terminate:
        return EXIT_TERMINATED;
    case tessera::application::Interruption::none:
        break;
    }
    return EXIT_CLOSED;
}
