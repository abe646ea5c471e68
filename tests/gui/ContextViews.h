#pragma once

#include "RecordingWindows.h"

#include <tessera/gui/OpenGL.h>

#include <cstdlib>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

namespace tessera::gui::test {

// A view that records how its create went and the debug messages it is given, with their thread.
class ContextView : public OpenGL {
public:
    ContextView(Recorder& recorder, const Format& format) : OpenGL(Rectangle{0, 0, 64, 64}), recorder(recorder)
    {
        requestFormat(format);
    }

    bool create() override
    {
        bool created = OpenGL::create();
        recorder.add({created ? "created" : "refused"});
        return created;
    }

    void debugMessage(const DebugMessage& message) override
    {
        std::lock_guard guard(lock);
        messages.push_back({message, here()});
        OpenGL::debugMessage(message);
    }

    struct Delivered {
        DebugMessage message;
        system::Thread* thread;
    };

    std::vector<Delivered> errors()
    {
        std::lock_guard guard(lock);
        std::vector<Delivered> found;
        for (const Delivered& each : messages) {
            if (each.message.type == GL_DEBUG_TYPE_ERROR)
                found.push_back(each);
        }
        return found;
    }

    Recorder& recorder;

private:
    std::mutex lock;
    std::vector<Delivered> messages;
};

inline bool headless()
{
    const char* platform = std::getenv("TESSERA_PLATFORM");
    return platform && std::string_view(platform) == "headless";
}

// A window holding one context view, opened; its GL work runs on the window's looper thread.
struct ViewWindow {
    ViewWindow(const OpenGL::Format& format)
    {
        view = make<ContextView>(recorder, format);
        window->addView(view);
        opened = window->open() &&
                 recorder.waitFor([](const Event& e) { return e.name == "created" || e.name == "refused"; });
        created = recorder.count("created") == 1;
    }

    // Runs the call on the looper thread with the view's context current.
    void inContext(const std::function<void()>& call)
    {
        ASSERT_TRUE(window->run([&] {
            ASSERT_NE(view->getRenderContext(), nullptr);
            ASSERT_TRUE(view->getRenderContext()->makeCurrent());
            call();
        }));
    }

    Recorder recorder;
    Pointer<RecordingWindow> window = make<RecordingWindow>(recorder);
    Pointer<ContextView> view;
    bool opened = false;
    bool created = false;
};

// The RGBA of one pixel of the back buffer, which nothing has swapped yet.
inline std::array<int, 4> backPixel(int x, int y)
{
    unsigned char rgba[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

// A 3.3 core-profile debug request.
inline OpenGL::Format coreDebug()
{
    OpenGL::Format format;
    format.majorVersion = 3;
    format.minorVersion = 3;
    format.profile = OpenGL::Profile::CORE;
    format.debug = true;
    return format;
}

} // namespace tessera::gui::test
