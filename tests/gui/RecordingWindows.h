#pragma once

#include <atomic>

#include "GuiTestSupport.h"

#include <tessera/application/Message.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/gui/Input.h>
#include <tessera/gui/OpenGL.h>
#include <tessera/gui/View.h>
#include <tessera/gui/Window.h>
#include <tessera/object/Pointer.h>

#include <platform/GlContext.h>

#include <GL/glew.h>

#include <array>
#include <future>

namespace tessera::gui::test {

// A key call with the scan code of its message (as the word) and the layout's name of that key.
inline void recordKey(Recorder& recorder, const char* name, int key)
{
    Event event{name, 0, 0, 0, 0, keyScanCode(), key};
    event.text = keyName(keyScanCode());
    recorder.add(event);
}

// A window that records its operations. It is set up as the demonstration's main window is.
class RecordingWindow : public Window {
public:
    explicit RecordingWindow(Recorder& recorder) : recorder(recorder)
    {
        setTitle("Tessera");
        setSize(Size{600.0f, 500.0f});
        minimumSize = Size{256.0f, 256.0f};
    }

    // The looper thread calls the overrides below: it is stopped while they still exist.
    ~RecordingWindow() override { close(); }

    static constexpr std::uint32_t RUN = 0x7F000001;

    // Runs a call on the looper thread, where the window and its views live, and waits for it.
    bool run(std::function<void()> call)
    {
        // The message carries pointers to the call and the promise, not copies, so both have to
        // exist until handle() is done with them. The future gives the result: true once the call
        // has run, false if posting fails or 20 seconds pass.
        std::promise<void> finished;
        struct Job {
            std::function<void()>* call;
            std::promise<void>* finished;
        } job{&call, &finished};
        application::Message* message = application::Message::create(RUN, this);
        message->addParameter("job", job);
        if (!application::post(message))
            return false;
        return finished.get_future().wait_for(20s) == std::future_status::ready;
    }

    bool handle(application::Message* message) override
    {
        if (message->getWhat() != RUN)
            return Window::handle(message);
        // A separate local type from the one in run(). The two must keep the same members in the
        // same order, or the parameter is read wrongly.
        struct Job {
            std::function<void()>* call;
            std::promise<void>* finished;
        };
        Job job = message->find("job")->get<Job>();
        (*job.call)();
        // Set after the call, so that whatever the call wrote is visible to the waiting thread
        // when run() returns true.
        job.finished->set_value();
        return true;
    }

    bool closeRequested() override
    {
        recorder.add({"closeRequested"});
        return keepOpenOnClose ? true : Window::closeRequested();
    }
    bool activated() override
    {
        recorder.add({"activated"});
        return Window::activated();
    }
    bool deactivated() override
    {
        recorder.add({"deactivated"});
        return Window::deactivated();
    }
    bool resized(const Size& size) override
    {
        recorder.add({"resized", 0, 0, size.width, size.height});
        return Window::resized(size);
    }
    bool draw(Context& context, const Rectangle& r) override
    {
        recorder.add({"draw", r.x, r.y, r.width, r.height});
        return true;
    }
    bool keyDown(int key) override
    {
        recordKey(recorder, "keyDown", key);
        return true;
    }
    bool keyUp(int key) override
    {
        recordKey(recorder, "keyUp", key);
        return true;
    }
    bool keyTyped(int character, std::uint32_t modifiers) override
    {
        recorder.add({"keyTyped", 0, 0, 0, 0, modifiers, character});
        return true;
    }
    bool mouseButton(const Point& point, std::uint32_t button) override
    {
        recorder.add({"windowButton", point.x, point.y, 0, 0, button});
        return true;
    }

    void setMinimum(const Size& size) { minimumSize = size; }

    // Held by reference: the recorder must outlive the window, whose destructor still closes it.
    Recorder& recorder;
    // Atomic because a test switches it while the looper thread reads it.
    std::atomic<bool> keepOpenOnClose{false};
};

// A view that records its operations.
class RecordingView : public View {
public:
    RecordingView(Recorder& recorder, const Rectangle& frame) : View(frame), recorder(recorder) {}

    // Tests read the view's fields only after this event: the recorder's lock orders them.
    bool create() override
    {
        // The base call comes first, so the child window has been attempted by the time "created"
        // is seen.
        bool created = View::create();
        recorder.add({"created"});
        return created;
    }

    bool draw(Context&, const Rectangle& r) override
    {
        recorder.add({"viewDraw", r.x, r.y, r.width, r.height});
        return true;
    }
    bool resized(const Size& size) override
    {
        recorder.add({"viewResized", 0, 0, size.width, size.height});
        return true;
    }
    bool keyDown(int key) override
    {
        recordKey(recorder, "viewKeyDown", key);
        return true;
    }
    bool focusLost() override
    {
        recorder.add({"focusLost"});
        return true;
    }
    bool mouseMoved(const Point& point, std::uint32_t mouse) override
    {
        recorder.add({"mouseMoved", point.x, point.y, 0, 0, mouse});
        return true;
    }
    bool mouseButton(const Point& point, std::uint32_t button) override
    {
        // With lockOnPress, a press locks the pointer ("locked", width 1 when it held) and a release frees it.
        if (lockOnPress) {
            bool pressed = button & (MOUSE_LEFT | MOUSE_MIDDLE | MOUSE_RIGHT);
            bool held = setPointerMode(pressed ? PointerMode::LOCKED : PointerMode::FREE);
            if (pressed)
                recorder.add({"locked", 0, 0, held ? 1.0f : 0.0f});
        }
        recorder.add({"mouseButton", point.x, point.y, 0, 0, button});
        return true;
    }
    bool mouseEntered(const Point& point, std::uint32_t mouse) override
    {
        recorder.add({"mouseEntered", point.x, point.y, 0, 0, mouse});
        return true;
    }
    bool mouseLeft() override
    {
        recorder.add({"mouseLeft"});
        return true;
    }
    bool mouseWheel(float distance, std::uint32_t mouse) override
    {
        recorder.add({"mouseWheel", distance, 0, 0, 0, mouse});
        return true;
    }
    bool mouseMovedBy(const Point& distance, std::uint32_t mouse) override
    {
        recorder.add({"mouseMovedBy", distance.x, distance.y, 0, 0, mouse});
        return true;
    }

    Recorder& recorder;
    std::atomic<bool> lockOnPress{false};
};

// An OpenGL view that clears to one colour and records what GL says while it renders.
class RecordingOpenGL : public OpenGL {
public:
    // The request lists colour, alpha, depth and stencil bits in that order. The values are set
    // before create(), which replaces them with those of the chosen format when it succeeds.
    RecordingOpenGL(Recorder& recorder, const Rectangle& frame, std::array<int, 4> request = {24, 8, 24, 8})
        : OpenGL(frame), recorder(recorder)
    {
        colourBits = request[0];
        alphaBits = request[1];
        depthBits = request[2];
        stencilBits = request[3];
    }

    bool create() override
    {
        bool created = OpenGL::create();
        // The answer in word: 1 when created.
        recorder.add({"created", 0, 0, 0, 0, created ? 1u : 0u});
        return created;
    }

    // Records the viewport and, as "frameBuffer", the render context's frame-buffer size.
    void render() override
    {
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        std::array<float, 3> now = getColour();
        glClearColor(now[0], now[1], now[2], 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Added before "render", so a test that has waited for "render" can read this event at
        // once.
        recorder.add(
            {"frameBuffer", 0, 0, float(renderContext->frameBuffer.width), float(renderContext->frameBuffer.height)});
        recorder.add({"render", float(viewport[0]), float(viewport[1]), float(viewport[2]), float(viewport[3])});
        // Compared before the release below, after which no context would be current and each
        // render would be reported.
        if (platform::getCurrentContext() != getOpenGLContext())
            recorder.add({"renderedWithoutItsContext"});
        // Lets another thread take the context, as a program that draws from two threads does.
        if (releaseAfterRender.load())
            platform::makeCurrent(nullptr, nullptr);
    }

    void setColour(const std::array<float, 3>& value)
    {
        // The colour is three floats written by the test thread and read by the looper thread; the
        // lock keeps a render from mixing two colours.
        std::lock_guard guard(colourLock);
        colour = value;
    }
    std::array<float, 3> getColour()
    {
        std::lock_guard guard(colourLock);
        return colour;
    }

    Recorder& recorder;
    std::atomic<bool> releaseAfterRender{false};

private:
    std::mutex colourLock;
    std::array<float, 3> colour{1.0f, 0.0f, 1.0f};
};

// Forwarding keeps a Recorder& a reference, so the new object logs to the caller's recorder. A
// bare braced list cannot be deduced here, which is why callers write out Rectangle{...}.
template <typename T, typename... Arguments>
Pointer<T> make(Arguments&&... arguments)
{
    return Pointer<T>::adopt(new T(std::forward<Arguments>(arguments)...));
}

} // namespace tessera::gui::test
