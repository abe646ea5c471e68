// core-view: an OpenGL 3.3 core-profile view with debug output, 4 samples a pixel and an sRGB framebuffer,
// drawing an indexed, textured square (a checkerboard made in memory, turned by a ticker) with a
// `#version 330 core` program through the render context's shader stack. It prints what it got, GL's
// error messages go to standard error, and closing the window ends the program. Usage: core-view
#include <tessera/application/Application.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/PixelProgram.h>
#include <tessera/graphics3d/ProgrammableShader.h>
#include <tessera/graphics3d/VertexProgram.h>
#include <tessera/gui/OpenGL.h>
#include <tessera/gui/Window.h>
#include <tessera/object/Exception.h>
#include <tessera/system/Ticker.h>

#include <GL/glew.h>

#include <cmath>
#include <cstdio>
#include <vector>

using namespace tessera;
using namespace tessera::graphics3d;

namespace {

const char* const vertexSource = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoord;
uniform float angle;
out vec2 coordinate;
void main()
{
    mat2 turn = mat2(cos(angle), sin(angle), -sin(angle), cos(angle));
    gl_Position = vec4(turn * position, 0.0, 1.0);
    coordinate = texCoord;
}
)";

const char* const pixelSource = R"(#version 330 core
in vec2 coordinate;
uniform sampler2D checkers;
out vec4 colour;
void main()
{
    colour = texture(checkers, coordinate);
}
)";

class CoreView : public gui::OpenGL {
public:
    CoreView() : OpenGL({0, 0, 400, 400})
    {
        Format format;
        format.majorVersion = 3;
        format.minorVersion = 3;
        format.profile = Profile::CORE;
        format.debug = true;
        format.samples = 4;
        format.sRGB = true;
        requestFormat(format);
        setResizeFlags(gui::FOLLOW_LEFT | gui::FOLLOW_RIGHT | gui::FOLLOW_TOP | gui::FOLLOW_BOTTOM);
    }

    // On the window's thread, with the view's GL context current.
    bool create() override
    {
        if (!OpenGL::create()) {
            std::fprintf(stderr, "core-view: %s\n", getFailure().getText());
            return false;
        }
        Format got = getFormat();
        std::printf("OpenGL %d.%d %s%s, %d samples%s\n", int(got.majorVersion), int(got.minorVersion),
                    got.profile == Profile::CORE ? "core" : "compatibility", got.debug ? ", debug" : "",
                    int(got.samples), got.sRGB ? ", sRGB" : "");
        std::fflush(stdout);
        try {
            shader = Pointer<ProgrammableShader>::adopt(new ProgrammableShader());
            auto vertex = Pointer<VertexProgram>::adopt(VertexProgram::create(vertexSource));
            auto pixel = Pointer<PixelProgram>::adopt(PixelProgram::create(pixelSource));
            shader->attach(vertex.get());
            shader->attach(pixel.get());
            shader->link();
        } catch (const Exception& error) {
            std::fprintf(stderr, "core-view: %s\n", error.toString().getText());
            return false;
        }
        makeSquare();
        makeTexture();
        return true;
    }

    // Before the GL context goes.
    bool destroy() override
    {
        if (getRenderContext() && getRenderContext()->makeCurrent()) {
            glDeleteVertexArrays(1, &vertexArray);
            glDeleteBuffers(2, buffers);
            glDeleteTextures(1, &texture);
        }
        shader = nullptr;
        return OpenGL::destroy();
    }

    void render() override
    {
        glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        getRenderContext()->shaderStack.set(shader);
        glUniform1f(glGetUniformLocation(shader->getProgramObject(), "angle"), angle);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(vertexArray);
        glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr);
        glBindVertexArray(0);
        angle += 0.01f;
    }

private:
    // Two triangles of four corners, each with its texture coordinate, drawn through an index buffer.
    void makeSquare()
    {
        const float corners[] = {-0.6f, -0.6f, 0, 0, 0.6f, -0.6f, 1, 0, 0.6f, 0.6f, 1, 1, -0.6f, 0.6f, 0, 1};
        const GLushort indices[] = {0, 1, 2, 0, 2, 3};
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(2, buffers);
        glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof indices, indices, GL_STATIC_DRAW);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float), nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 4 * sizeof(float),
                              reinterpret_cast<const void*>(2 * sizeof(float)));
        glEnableVertexAttribArray(0);
        glEnableVertexAttribArray(1);
        glBindVertexArray(0);
    }

    // Orange and white squares, 8 × 8, stored as sRGB like any picture.
    void makeTexture()
    {
        std::vector<unsigned char> texels;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                bool orange = (x + y) % 2 == 0;
                texels.insert(texels.end(), {255, static_cast<unsigned char>(orange ? 140 : 255),
                                             static_cast<unsigned char>(orange ? 0 : 255), 255});
            }
        }
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    Pointer<ProgrammableShader> shader;
    GLuint vertexArray = 0;
    GLuint buffers[2] = {};
    GLuint texture = 0;
    float angle = 0.3f;
};

// The ticker's thread only asks for paints; the view draws on its window's thread.
class Repainter : public system::Ticker {
public:
    explicit Repainter(gui::View* view) : view(view) {}
    ~Repainter() override { stop(); }
    bool tick() override { return view->invalidate(); }

private:
    gui::View* view;
};

} // namespace

int main()
{
    application::Application application;
    application.setQuitWhenLastWindowCloses(true);
    auto window = Pointer<gui::Window>::adopt(new gui::Window());
    window->setTitle("Tessera core-view");
    window->setSize({400, 400});
    auto view = Pointer<CoreView>::adopt(new CoreView());
    window->addView(view);
    if (!window->open()) {
        std::fprintf(stderr, "core-view: the window could not be opened\n");
        return 1;
    }
    Repainter ticker(view);
    ticker.setPeriod(20);
    ticker.start();
    application.run();
    return 0;
}
