// text: a font from the font factory, drawn from its glyph atlas in an OpenGL view. The factory scans a
// folder of font files and builds the best match for a family at a pixel size; the font's atlas (one
// ALPHA8 bitmap holding the glyphs of codes 0-255) becomes a texture, and every character of the line is
// a quad cut from it, blended over the background. Closing the window ends the program.
// Usage: text [font folder] (default /usr/share/fonts/truetype/dejavu)
#include <tessera/application/Application.h>
#include <tessera/freetype/Descriptor.h>
#include <tessera/freetype/Font.h>
#include <tessera/freetype/FontFactory.h>
#include <tessera/graphics3d/Appearance.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/MeshBuilder.h>
#include <tessera/graphics3d/Mode.h>
#include <tessera/graphics3d/Texture2D.h>
#include <tessera/graphics3d/TextureShader.h>
#include <tessera/graphics3d/VertexMesh.h>
#include <tessera/gui/OpenGL.h>
#include <tessera/gui/Window.h>
#include <tessera/math/Matrix4.h>
#include <tessera/object/Exception.h>

#include <GL/glew.h>

#include <cstdio>

using namespace tessera;
using namespace tessera::graphics3d;

namespace {

constexpr const char* family = "DejaVu Sans";
constexpr const char* line = "Hello, Tessera!";

// One quad per character, in pixels with y down, its corners cut from the glyph's cell of the atlas.
VertexMesh* buildLine(const freetype::Font& font, float x, float baseline, Appearance* appearance)
{
    MeshBuilder builder;
    builder.setAttributes(0x1001); // positions and texture coordinates: no normals
    const graphics::Bitmap& atlas = font.getAtlas();
    float atlasWidth = float(atlas.getWidth()), atlasHeight = float(atlas.getHeight());
    for (const char* c = line; *c; ++c) {
        const freetype::Font::Glyph& glyph = font.getGlyph(static_cast<std::uint8_t>(*c));
        float left = x + glyph.bearingX, top = baseline - glyph.bearingY;
        const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        unsigned first = builder.vertices.getCount();
        for (const auto& corner : corners) {
            MeshBuilder::Vertex vertex;
            vertex.position = {left + corner[0] * glyph.width, top + corner[1] * glyph.height, 0.0f};
            vertex.texCoord[0] = (glyph.x + corner[0] * glyph.width) / atlasWidth;
            vertex.texCoord[1] = (glyph.y + corner[1] * glyph.height) / atlasHeight; // atlas rows from the top
            builder.vertices.pushBack(vertex);
        }
        for (unsigned i : {0u, 1u, 2u, 0u, 2u, 3u})
            builder.indices.pushBack(first + i);
        x += glyph.advanceX;
    }
    builder.appearance = appearance;
    return builder.build();
}

class TextView : public gui::OpenGL {
public:
    explicit TextView(freetype::Font* font) : OpenGL({0, 0, 480, 120}), font(font) {}

    bool create() override
    {
        if (!OpenGL::create())
            return false;
        auto texture = Pointer<Texture2D>::adopt(Texture2D::create(&font->getAtlas(), 1));
        texture->setFilters(GL_NEAREST, GL_NEAREST);
        // The texture shader enables the 2-D texture; its arrays must match the mesh, which has no normals.
        auto shader = Pointer<TextureShader>::adopt(new TextureShader(0));
        shader->setArrayMask(0x1001);
        auto appearance = Pointer<Appearance>::adopt(new Appearance());
        appearance->setShader(shader);
        appearance->setTexture(0, texture);
        text = Pointer<VertexMesh>::adopt(buildLine(*font, 20.0f, 72.0f, appearance));
        blend = Pointer<Mode>::adopt(new Mode());
        blend->depthFunc = Mode::OFF;
        blend->blendSrc = GL_SRC_ALPHA;
        blend->blendDst = GL_ONE_MINUS_SRC_ALPHA;
        return text != nullptr;
    }

    bool destroy() override
    {
        text = nullptr;
        blend = nullptr;
        return OpenGL::destroy();
    }

    void render() override
    {
        Context* context = getRenderContext();
        const gui::Rectangle& size = getBounds();
        // Pixels, y down: (0, 0) is the top left corner of the view.
        Matrix4<float> pixels = Matrix4<float>::identity();
        pixels(0, 0) = 2.0f / size.width;
        pixels(0, 3) = -1.0f;
        pixels(1, 1) = -2.0f / size.height;
        pixels(1, 3) = 1.0f;
        context->matrixStack.setMode(GL_PROJECTION);
        context->matrixStack.load(pixels.getData());
        context->matrixStack.setMode(GL_MODELVIEW);
        context->matrixStack.load(Matrix4<float>::identity().getData());
        context->modeStack.set(blend);
        glClearColor(0.1f, 0.1f, 0.3f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor4f(1.0f, 0.9f, 0.3f, 1.0f); // the texture's alpha modulates the current colour
        text->draw();
    }

private:
    Pointer<freetype::Font> font;
    Pointer<VertexMesh> text;
    Pointer<Mode> blend;
};

} // namespace

int main(int argc, char** argv)
{
    const char* folder = argc > 1 ? argv[1] : "/usr/share/fonts/truetype/dejavu";
    Pointer<freetype::Font> font;
    try {
        freetype::FontFactory factory;
        factory.scan(folder);
        // The default style picks the family's upright face, which DejaVu Sans calls "Book".
        freetype::Descriptor wanted(family, 40.0f, 40.0f);
        font = Pointer<freetype::Font>::adopt(factory.createFont(wanted));
    } catch (const Exception& error) {
        std::fprintf(stderr, "text: %s\n", error.toString().getText()); // it names the folder and the font
        return 1;
    }
    if (!font) {
        std::fprintf(stderr, "font \"%s\" in %s: too large for its atlas\n", family, folder);
        return 1;
    }
    std::printf("font %s, atlas %d x %d\n", font->getName().getText(), font->getAtlas().getWidth(),
                font->getAtlas().getHeight());
    std::fflush(stdout);

    application::Application application;
    application.setQuitWhenLastWindowCloses(true);
    auto window = Pointer<gui::Window>::adopt(new gui::Window());
    window->setTitle("Tessera text");
    window->setSize({480, 120});
    auto view = Pointer<TextView>::adopt(new TextView(font));
    window->addView(view);
    if (!window->open()) { // no display, for one
        std::fprintf(stderr, "text: the window could not be opened\n");
        return 1;
    }
    application.run();
    return 0;
}
