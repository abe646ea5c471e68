// core-view: an OpenGL 3.3 core-profile view with debug output, 4 samples a pixel and an sRGB framebuffer,
// drawing an indexed, textured square (a checkerboard made in memory, turned by a ticker) with a
// `#version 330 core` program: a vertex and an index buffer in an index mesh, a 2-D texture and the
// program in its appearance, as in any other context. It prints what it got, GL's error messages go to
// standard error, and closing the window ends the program. Usage: core-view
#include <tessera/application/Application.h>
#include <tessera/graphics/Bitmap.h>
#include <tessera/graphics3d/Appearance.h>
#include <tessera/graphics3d/Binding.h>
#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/IndexBuffer.h>
#include <tessera/graphics3d/IndexMesh.h>
#include <tessera/graphics3d/PixelProgram.h>
#include <tessera/graphics3d/ProgrammableShader.h>
#include <tessera/graphics3d/Texture2D.h>
#include <tessera/graphics3d/TypeCode.h>
#include <tessera/graphics3d/VertexBuffer.h>
#include <tessera/graphics3d/VertexFormat.h>
#include <tessera/graphics3d/VertexProgram.h>
#include <tessera/gui/OpenGL.h>
#include <tessera/gui/Window.h>
#include <tessera/object/Exception.h>
#include <tessera/system/Ticker.h>

#include <GL/glew.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace tessera;
using namespace tessera::graphics3d;

namespace {

// In a core context the mesh's arrays are the generic attributes of fixed locations: positions 0, unit 0's
// texture coordinates 8.
const char* const vertexSource = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 8) in vec2 texCoord;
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

// The linear value whose sRGB encoding is the 8-bit value: the framework's textures hold linear colour,
// and the sRGB framebuffer encodes what is written back into the picture's values.
unsigned char linearOf(int encoded)
{
    double c = encoded / 255.0;
    double linear = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    return static_cast<unsigned char>(std::lround(linear * 255.0));
}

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
            auto appearance = Pointer<Appearance>::adopt(new Appearance());
            appearance->setShader(shader.get());
            appearance->setTexture(0, Pointer<Texture2D>::adopt(makeTexture()).get());
            square = Pointer<IndexMesh>::adopt(makeSquare());
            square->setAppearance(appearance.get());
        } catch (const Exception& error) {
            std::fprintf(stderr, "core-view: %s\n", error.toString().getText());
            return false;
        }
        angleLocation = glGetUniformLocation(shader->getProgramObject(), "angle");
        return true;
    }

    // Before the GL context goes.
    bool destroy() override
    {
        if (getRenderContext() && getRenderContext()->makeCurrent()) {
            square = nullptr;
            shader = nullptr;
        }
        return OpenGL::destroy();
    }

    void render() override
    {
        glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // The program is current before its uniform is set; the draw finds it current and binds nothing.
        getRenderContext()->shaderStack.set(shader);
        glUniform1f(angleLocation, angle);
        square->draw();
        angle += 0.01f;
    }

private:
    // Two triangles of four corners, each with its texture coordinate, drawn through an index buffer.
    static IndexMesh* makeSquare()
    {
        VertexFormat format;
        format.add(TYPE_FLOAT2, BINDING_POSITION);
        format.add(TYPE_FLOAT2, BINDING_TEXTURE_COORDINATES);
        const float corners[] = {-0.6f, -0.6f, 0, 0, 0.6f, -0.6f, 1, 0, 0.6f, 0.6f, 1, 1, -0.6f, 0.6f, 0, 1};
        const std::uint16_t order[] = {0, 1, 2, 0, 2, 3};
        auto vertices = Pointer<VertexBuffer>::adopt(VertexBuffer::create(format, 4, USAGE_STATIC));
        auto indices = Pointer<IndexBuffer>::adopt(IndexBuffer::create(2, 6, USAGE_STATIC));
        if (!vertices || !indices)
            throw Exception("the square's buffers could not be made");
        vertices->write(0, corners, 4);
        indices->write(0, order, 6);
        auto* mesh = new IndexMesh();
        mesh->setBuffer(vertices.get(), 0);
        mesh->setIndices(indices.get());
        return mesh;
    }

    // Orange (255, 140, 0) and white squares, 8 × 8.
    static Texture2D* makeTexture()
    {
        auto image = Pointer<graphics::Bitmap>::adopt(new graphics::Bitmap(graphics::RGBA8, 8, 8));
        unsigned char* texel = image->lock();
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x, texel += 4) {
                bool orange = (x + y) % 2 == 0;
                const unsigned char rgba[4] = {linearOf(255), linearOf(orange ? 140 : 255), linearOf(orange ? 0 : 255),
                                               255};
                std::memcpy(texel, rgba, 4);
            }
        }
        image->unlock();
        return Texture2D::create(image, 1);
    }

    Pointer<ProgrammableShader> shader;
    Pointer<IndexMesh> square;
    GLint angleLocation = -1;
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
