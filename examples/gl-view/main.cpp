// gl-view: an OpenGL view with a 24-bit depth buffer, repainted 50 times a second by a ticker, showing a
// lit cube textured with an image file (JPEG, PNG or DDS, read in one call) and built with MeshBuilder. Drag
// with the left button to turn it; the wheel (120 units a notch) moves it nearer or farther. Closing the
// window ends the program. Usage: gl-view [image file]
#include <tessera/application/Application.h>
#include <tessera/graphics/ImageFile.h>
#include <tessera/graphics3d/Appearance.h>
#include <tessera/graphics3d/Camera.h>
#include <tessera/graphics3d/ColourMaterial.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/MeshBuilder.h>
#include <tessera/graphics3d/Mode.h>
#include <tessera/graphics3d/PointLight.h>
#include <tessera/graphics3d/Texture2D.h>
#include <tessera/graphics3d/TextureShader.h>
#include <tessera/graphics3d/VertexMesh.h>
#include <tessera/gui/Input.h>
#include <tessera/gui/OpenGL.h>
#include <tessera/gui/Window.h>
#include <tessera/object/Exception.h>
#include <tessera/system/Ticker.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>

using namespace tessera;
using namespace tessera::graphics3d;

namespace {

constexpr float fieldOfView = 0.8f; // radians, vertically

// Six faces of two triangles; each corner has its face's normal and a corner of the texture.
VertexMesh* buildCube(Appearance* appearance)
{
    MeshBuilder builder;
    builder.setAttributes(TextureShader::ARRAY_MASK); // positions, normals, texture coordinates
    const Vector3<float> normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (const Vector3<float>& n : normals) {
        Vector3<float> u = n.x != 0   ? Vector3<float>(0, 1, 0)
                           : n.y != 0 ? Vector3<float>(0, 0, 1)
                                      : Vector3<float>(1, 0, 0);
        Vector3<float> v = n.cross(u); // u × v = n: the corners run counter-clockwise seen from outside
        unsigned first = builder.vertices.getCount();
        for (const auto& c : corners) {
            MeshBuilder::Vertex vertex;
            vertex.position = n + u * c[0] + v * c[1];
            vertex.normal = n;
            vertex.texCoord[0] = (c[0] + 1) / 2;
            vertex.texCoord[1] = (c[1] + 1) / 2;
            builder.vertices.pushBack(vertex);
        }
        for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u})
            builder.indices.pushBack(first + i);
    }
    builder.appearance = appearance;
    return builder.build();
}

class CubeView : public gui::OpenGL {
public:
    explicit CubeView(graphics::Image* image) : OpenGL({0, 0, 480, 360}), image(image)
    {
        requestFormat({.colourBits = 24, .depthBits = 24});
        setResizeFlags(gui::FOLLOW_LEFT | gui::FOLLOW_RIGHT | gui::FOLLOW_TOP | gui::FOLLOW_BOTTOM);
    }

    // On the window's thread, with the view's GL context current: the GL resources live from here.
    bool create() override
    {
        if (!OpenGL::create())
            return false;
        Pointer<Texture2D> texture;
        try {
            texture = Pointer<Texture2D>::adopt(Texture2D::create(image, -2));
        } catch (const Exception& error) {
            std::fprintf(stderr, "texture of the image: %s\n", error.toString().getText());
            return false;
        }
        texture->setFilters(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
        auto material = Pointer<ColourMaterial>::adopt(new ColourMaterial());
        material->setAmbient(0.3f, 0.3f, 0.3f, 1.0f);
        material->setDiffuse(1.0f, 1.0f, 1.0f, 1.0f);
        auto appearance = Pointer<Appearance>::adopt(new Appearance());
        appearance->setShader(Pointer<TextureShader>::adopt(new TextureShader(FixedShader::LIGHTING)));
        appearance->setMaterial(material);
        appearance->setTexture(0, texture);
        cube = Pointer<VertexMesh>::adopt(buildCube(appearance));
        mode = Pointer<Mode>::adopt(new Mode());
        mode->depthFunc = GL_LESS;
        mode->depthWrite = true;
        light = Pointer<PointLight>::adopt(new PointLight());
        light->position = {4.0f, 6.0f, 8.0f};
        camera = Pointer<Camera>::adopt(new Camera());
        return cube != nullptr;
    }

    // Before the GL context goes: the resources leave the render context's caches with it.
    bool destroy() override
    {
        cube = nullptr;
        mode = nullptr;
        light = nullptr;
        camera = nullptr;
        return OpenGL::destroy();
    }

    void render() override
    {
        Context* context = getRenderContext();
        const gui::Rectangle& size = getBounds();
        camera->setPerspective(fieldOfView, size.width / std::max(size.height, 1.0f), 1.0f, 100.0f);
        camera->apply();
        context->modeStack.set(mode);
        glClearColor(0.1f, 0.1f, 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        context->matrixStack.setMode(GL_MODELVIEW);
        context->matrixStack.load(Matrix4<float>::identity().getData());
        context->lightStack.set(0, light); // positioned in eye space, once
        Matrix4<float> model = Matrix4<float>::translation(0, 0, -distance) *
                               Matrix4<float>::rotation({1, 0, 0}, pitch) * Matrix4<float>::rotation({0, 1, 0}, yaw);
        context->matrixStack.load(model.getData());
        cube->draw();
        if (!dragging)
            yaw += 0.01f; // turns on its own between drags
    }

    bool mouseButton(const gui::Point& point, std::uint32_t button) override
    {
        if (button == gui::MOUSE_LEFT || button == gui::MOUSE_LEFT_UP)
            dragging = button == gui::MOUSE_LEFT;
        last = point;
        return true;
    }

    bool mouseMoved(const gui::Point& point, std::uint32_t mouse) override
    {
        if (mouse & gui::MOUSE_LEFT) {
            yaw += (point.x - last.x) * 0.01f;
            pitch += (point.y - last.y) * 0.01f;
            invalidate();
        }
        last = point;
        return true;
    }

    // Positive distances turn the wheel away from the user: the cube moves away.
    bool mouseWheel(float distance, std::uint32_t) override
    {
        this->distance = std::clamp(this->distance + distance / 120.0f, 3.0f, 30.0f);
        invalidate();
        return true;
    }

private:
    Pointer<graphics::Image> image;
    Pointer<VertexMesh> cube;
    Pointer<Mode> mode;
    Pointer<PointLight> light;
    Pointer<Camera> camera;
    float yaw = 0.6f;
    float pitch = 0.4f;
    float distance = 6.0f;
    bool dragging = false;
    gui::Point last{0, 0};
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

int main(int argc, char** argv)
{
    const char* path = argc > 1 ? argv[1] : "texture.jpg";
    Pointer<graphics::Image> image;
    try {
        image = Pointer<graphics::Image>::adopt(graphics::ImageFile::read(path)); // JPEG, PNG or DDS
    } catch (const Exception& error) {
        std::fprintf(stderr, "gl-view: %s\n", error.toString().getText()); // it names the file
        return 1;
    }
    application::Application application;
    application.setQuitWhenLastWindowCloses(true);
    auto window = Pointer<gui::Window>::adopt(new gui::Window());
    window->setTitle("Tessera gl-view");
    window->setSize({480, 360});
    auto view = Pointer<CubeView>::adopt(new CubeView(image));
    window->addView(view);
    if (!window->open()) {
        std::fprintf(stderr, "gl-view: the window could not be opened\n");
        return 1;
    }
    Repainter ticker(view);
    ticker.setPeriod(20);
    ticker.start();
    application.run();
    return 0;
}
