// messages: handlers, loopers and messages between threads. A worker thread posts its progress, as a
// message with a "percent" parameter, to a view; the view is one of its window's handlers, so it handles
// the message on the window's looper thread, where it may touch itself and its GL context without a
// lock. It prints each step and draws a green bar of that length with a Canvas, labelled with the percentage.
// Closing the window ends the program.
#include <tessera/application/Application.h>
#include <tessera/application/Message.h>
#include <tessera/freetype/Descriptor.h>
#include <tessera/freetype/Font.h>
#include <tessera/freetype/FontFactory.h>
#include <tessera/graphics3d/Canvas.h>
#include <tessera/gui/OpenGL.h>
#include <tessera/gui/Window.h>
#include <tessera/object/Exception.h>
#include <tessera/object/Pointer.h>
#include <tessera/system/Thread.h>

#include <GL/glew.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>

using namespace tessera;

namespace {

constexpr std::uint32_t PROGRESS = 0x50524F47; // what-codes are the program's own; this one reads "PROG"

class ProgressView : public gui::OpenGL {
public:
    ProgressView() : OpenGL({0, 0, 400, 100}) {}

    // Runs on the window's looper thread: messages reach a handler on its messenger's thread.
    bool handle(application::Message* message) override
    {
        if (message->getWhat() != PROGRESS)
            return OpenGL::handle(message);
        percent = message->find("percent")->get<int>();
        bool onWindowThread = system::Thread::current() == getWindow()->getThread();
        std::printf("progress %d%% (on the window's thread: %s)\n", percent, onWindowThread ? "yes" : "no");
        std::fflush(stdout);
        invalidate();
        return true;
    }

    void render() override
    {
        glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (!canvas.begin(400, 100))
            return;
        canvas.fillRectangle(0, 25, 4.0f * float(percent), 50, {0.0f, 0.8f, 0.0f, 1.0f});
        if (font) // the label, when the font could be had
            canvas.text(font, (std::to_string(percent) + " %").c_str(), 200, 50, {1, 1, 1, 1},
                        graphics3d::Canvas::CENTRE | graphics3d::Canvas::MIDDLE);
        canvas.end();
    }

    bool destroy() override
    {
        canvas.freeResources(); // while the GL context exists
        return OpenGL::destroy();
    }

    Pointer<freetype::Font> font;

private:
    int percent = 0;
    graphics3d::Canvas canvas;
};

// A thread of the framework: run() is its body. It talks to the view only through messages.
class Worker : public system::Thread {
public:
    explicit Worker(gui::View* view) : view(view) {}

    bool run() override
    {
        for (int percent = 10; percent <= 100; percent += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the work
            application::Message* message = application::Message::create(PROGRESS, view);
            message->addParameter("percent", percent);
            application::post(message); // queued for the view's window thread
        }
        return true;
    }

private:
    gui::View* view;
};

} // namespace

int main()
{
    application::Application application;
    application.setQuitWhenLastWindowCloses(true);
    auto window = Pointer<gui::Window>::adopt(new gui::Window());
    window->setTitle("Tessera messages");
    window->setSize({400, 100});
    auto view = Pointer<ProgressView>::adopt(new ProgressView());
    try { // the label's font; the bar shows without it
        freetype::FontFactory factory;
        factory.scan("/usr/share/fonts/truetype/dejavu");
        view->font = Pointer<freetype::Font>::adopt(factory.createFont({"DejaVu Sans", 20, 20}));
    } catch (const Exception&) {
    }
    window->addView(view);
    if (!window->open()) { // no display, for one
        std::fprintf(stderr, "messages: the window could not be opened\n");
        return 1;
    }
    Worker worker(view);
    worker.start(true);
    application.run();
    worker.join();
    return 0;
}
