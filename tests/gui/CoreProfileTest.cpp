// The framework's classes in a 3.3 core-profile context: what needs the fixed pipeline refuses with
// UnsupportedFeatureException before it touches GL; buffers, meshes drawn with GLSL programs, textures,
// cube textures and the mode stack draw (checked on the pixels). The same calls in a compatibility
// context go through as before.
#include "ContextViews.h"

#include <tessera/graphics/Bitmap.h>
#include <tessera/graphics3d/Appearance.h>
#include <tessera/graphics3d/Binding.h>
#include <tessera/graphics3d/BufferModes.h>
#include <tessera/graphics3d/Camera.h>
#include <tessera/graphics3d/Canvas.h>
#include <tessera/graphics3d/ColourMaterial.h>
#include <tessera/graphics3d/CubeTexture.h>
#include <tessera/graphics3d/Graphics3dException.h>
#include <tessera/graphics3d/IndexBuffer.h>
#include <tessera/graphics3d/IndexMesh.h>
#include <tessera/graphics3d/Mode.h>
#include <tessera/graphics3d/ParameterBuffer.h>
#include <tessera/graphics3d/ParameterFormat.h>
#include <tessera/graphics3d/PixelProgram.h>
#include <tessera/graphics3d/PointLight.h>
#include <tessera/graphics3d/ProgrammableShader.h>
#include <tessera/graphics3d/Texture2D.h>
#include <tessera/graphics3d/TypeCode.h>
#include <tessera/graphics3d/VertexBuffer.h>
#include <tessera/graphics3d/VertexFormat.h>
#include <tessera/graphics3d/VertexMesh.h>
#include <tessera/graphics3d/VertexProgram.h>

#include <cstring>
#include <string>

namespace tessera::gui::test {
namespace {

using namespace graphics3d;
using RenderContext = graphics3d::Context;

// Type of the colour attribute in the vertex mesh test, where it takes four bytes a vertex: after
// a FLOAT2 of 8 bytes the stride has to be 12, the size of that test's Vertex.
constexpr int TYPE_UBYTE4 = 0x40411;

// Starts from coreDebug() and replaces only the profile, so the core and the compatibility run ask
// for the same version and both ask for debug output, which the errors() checks at the end of the
// test draw on.
OpenGL::Format version33(OpenGL::Profile profile)
{
    OpenGL::Format format = coreDebug();
    format.profile = profile;
    return format;
}

// Hands back a raw pointer that the caller must adopt into a Pointer. The pixels go over in one
// block without any row handling, so they have to be laid out just as the bitmap stores its rows,
// and bytes must not exceed what the locked image holds: a 2 x 2 RGBA8 image takes 16, a 2 x 2
// ALPHA8 image 4.
graphics::Bitmap* bitmap(graphics::PixelFormat format, int width, int height, const unsigned char* pixels,
                         std::size_t bytes)
{
    auto* image = new graphics::Bitmap(format, width, height);
    std::memcpy(image->lock(), pixels, bytes);
    image->unlock();
    return image;
}

// 2 x 2 texels, bottom row first: red, green; blue, white.
Texture2D* quadrantTexture(int levels = 1)
{
    const unsigned char texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    auto image = Pointer<graphics::Bitmap>::adopt(bitmap(graphics::RGBA8, 2, 2, texels, sizeof texels));
    // The local Pointer gives up the image on return. The texture itself comes back raw, for the
    // caller to adopt.
    return Texture2D::create(image, levels);
}

// Builds a linked shader from two GLSL sources and returns it raw, for the caller to adopt. The
// link comes after both attaches because GL links what is attached at that moment. The checks are
// EXPECT because GoogleTest's ASSERT macros return without a value and so don't compile in a
// function that returns one.
ProgrammableShader* program(const char* vertexSource, const char* pixelSource)
{
    auto* shader = new ProgrammableShader();
    auto vertex = Pointer<VertexProgram>::adopt(VertexProgram::create(vertexSource));
    auto pixel = Pointer<PixelProgram>::adopt(PixelProgram::create(pixelSource));
    EXPECT_TRUE(shader->attach(vertex.get()));
    EXPECT_TRUE(shader->attach(pixel.get()));
    shader->link();
    return shader;
}

void clear()
{
    // Opaque black, so a pixel no draw has reached reads {0, 0, 0, 255}. glClear obeys the colour
    // mask in force: called under a mode that masks channels, it leaves the old values in them.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

using Rgba = std::array<int, 4>;

// Allows each channel to be off by 2 of 255, which leaves room for rounding between texel, shader
// and framebuffer. The failure text gives the sampled place and the channel, 0 to 3 for red to
// alpha.
void expectNear(const Rgba& got, const Rgba& wanted, const char* where)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(got[i], wanted[i], 2) << where << ", channel " << i;
}

// A square over the whole viewport: positions at location 0, unit 0's texture coordinates at 8, through
// a 2-byte index buffer. Corners at texture coordinates 0 and 1.
IndexMesh* indexedSquare(int indexUsage = USAGE_STATIC, int vertexUsage = USAGE_STATIC)
{
    // The order of the two add calls has to match the data: each corner is x, y, u, v, so the 16
    // floats make 4 vertices.
    VertexFormat format;
    format.add(TYPE_FLOAT2, BINDING_POSITION);
    format.add(TYPE_FLOAT2, BINDING_TEXTURE_COORDINATES);
    const float corners[] = {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1, -1, 1, 0, 1};
    auto vertices = Pointer<VertexBuffer>::adopt(VertexBuffer::create(format, 4, vertexUsage));
    EXPECT_NE(vertices.get(), nullptr);
    vertices->write(0, corners, 4);
    // Corners run anticlockwise from the bottom left. The triangles 0 1 2 and 0 2 3 share the
    // diagonal from bottom left to top right, so the first three indices alone cover the half
    // below it; the colour mask check depends on this order.
    const std::uint16_t order[] = {0, 1, 2, 0, 2, 3};
    auto indices = Pointer<IndexBuffer>::adopt(IndexBuffer::create(2, 6, indexUsage));
    EXPECT_NE(indices.get(), nullptr);
    indices->write(0, order, 6);
    // The local Pointers to both buffers end with this function while the mesh is drawn later, so
    // the mesh has to keep the buffers alive itself.
    auto* mesh = new IndexMesh();
    mesh->setBuffer(vertices.get(), 0);
    mesh->setIndices(indices.get());
    return mesh;
}

// Positions pass through unchanged as clip coordinates, so corners at -1 and 1 reach the edges of
// the viewport with no matrix involved. Pixel sources linked with this one must declare `in vec2
// uv` under that very name to receive the coordinates.
const char* const texturedVertex = "#version 330 core\n"
                                   "layout(location = 0) in vec2 position;\n"
                                   "layout(location = 8) in vec2 texCoord;\n"
                                   "out vec2 uv;\n"
                                   "void main() { gl_Position = vec4(position, 0.0, 1.0); uv = texCoord; }\n";

// GoogleTest builds a new fixture for each test, so each one starts with a Watchdog of its own.
class CoreProfileTest : public ::testing::Test {
protected:
    Watchdog watchdog{120s};
};

// Each fixed-pipeline path of the framework, called in a core and in a compatibility context: in the core
// one it throws the framework's exception naming what needs the fixed pipeline, the stacks still say
// what GL holds, and GL has no error to report (nor did the debug output see one).
TEST_F(CoreProfileTest, WhatNeedsTheFixedPipelineRefusesInACoreContextAndWorksInACompatibilityOne)
{
    // One call serves both runs: in the core context it has to throw, and in the compatibility
    // context it has to finish with its own expectations met. The text in named is looked for only
    // in the core run.
    struct Case {
        const char* name;
        const char* named; // in the refusal
        std::function<void(RenderContext&)> call;
    };
    // Captured by reference in the matrix load case, so it has to outlive the list of cases.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const std::vector<Case> cases = {
        {"the matrix mode", "MatrixStack", [](RenderContext& c) { c.matrixStack.setMode(GL_MODELVIEW); }},
        {"a matrix load", "MatrixStack", [&](RenderContext& c) { c.matrixStack.load(identity); }},
        {"a camera's projection", "Camera",
         [](RenderContext&) { Pointer<Camera>::adopt(new Camera(1.0f, 1.0f, 1.0f, 10.0f))->apply(); }},
        {"a light in the light stack", "LightStack",
         [](RenderContext& c) {
             auto light = Pointer<PointLight>::adopt(new PointLight());
             try {
                 // The slot is checked on both ways out. After a refusal it must still be null,
                 // since a stack that recorded the light before throwing would claim something GL
                 // never received.
                 c.lightStack.set(0, light.get());
             } catch (...) {
                 EXPECT_EQ(c.lightStack.lights[0], nullptr);
                 // Thrown on so that the loop below still sees the refusal and can check its text;
                 // swallowed here, the case would count as not refused.
                 throw;
             }
             EXPECT_EQ(c.lightStack.lights[0], light.get());
         }},
        {"a point light applied", "PointLight",
         [](RenderContext&) { Pointer<PointLight>::adopt(new PointLight())->apply(1); }},
        {"a colour material in the material stack", "ColourMaterial",
         [](RenderContext& c) {
             auto material = Pointer<ColourMaterial>::adopt(new ColourMaterial());
             try {
                 // Same pattern as the light: a refused material must leave current null, an
                 // accepted one must be current.
                 c.materialStack.set(material.get());
             } catch (...) {
                 EXPECT_EQ(c.materialStack.current, nullptr);
                 throw;
             }
             EXPECT_EQ(c.materialStack.current, material.get());
         }},
        {"a mode with an alpha test", "Mode",
         [](RenderContext& c) {
             auto plain = Pointer<Mode>::adopt(new Mode());
             // A plain mode goes in first so that the refusal has something to preserve: current
             // must still be this mode afterwards, which shows that the stack neither took the
             // refused one nor dropped the old one.
             c.modeStack.set(plain.get());
             auto tested = Pointer<Mode>::adopt(new Mode());
             // The one setting that differs from the plain mode, so it alone accounts for the
             // refusal.
             tested->alphaFunc = GL_GREATER;
             try {
                 c.modeStack.set(tested.get());
             } catch (...) {
                 EXPECT_EQ(c.modeStack.current, plain.get());
                 throw;
             }
             EXPECT_EQ(c.modeStack.current, tested.get());
         }},
        {"a canvas", "Canvas",
         [](RenderContext&) {
             auto canvas = Pointer<Canvas>::adopt(new Canvas());
             // In the core run the exception leaves the lambda at whichever call refuses, and the
             // calls after it are skipped. The compatibility run goes through the whole sequence,
             // from begin to freeResources.
             bool began = canvas->begin(64, 64);
             EXPECT_TRUE(began);
             canvas->fillRectangle(0, 0, 8, 8, Canvas::Colour{1, 1, 1, 1});
             canvas->end();
             canvas->freeResources();
         }},
        {"a colour-index texture", "colour-index",
         [](RenderContext&) {
             const unsigned char index[1] = {3};
             auto image = Pointer<graphics::Bitmap>::adopt(bitmap(graphics::INDEX8, 1, 1, index, 1));
             Pointer<Texture2D>::adopt(Texture2D::create(image, 1));
         }},
        {"vertices in client memory", "client memory",
         [](RenderContext&) {
             VertexFormat format;
             format.add(TYPE_FLOAT2, BINDING_POSITION);
             auto buffer = Pointer<VertexBuffer>::adopt(VertexBuffer::create(format, 3, USAGE_CLIENT_MEMORY));
             ASSERT_NE(buffer.get(), nullptr);
             buffer->bind(~0u);
         }},
        {"indices in client memory", "client memory",
         [](RenderContext&) { Pointer<IndexMesh>::adopt(indexedSquare(USAGE_CLIENT_MEMORY))->draw(); }},
    };
    for (bool core : {true, false}) {
        // Each profile gets a window of its own, and all cases of a run share its context. State
        // one case leaves behind is therefore there for the next.
        ViewWindow shown(version33(core ? OpenGL::Profile::CORE : OpenGL::Profile::COMPATIBILITY));
        ASSERT_TRUE(shown.created) << shown.view->getFailure().getText();
        for (const Case& each : cases) {
            SCOPED_TRACE(std::string(core ? "core: " : "compatibility: ") + each.name);
            shown.inContext([&] {
                RenderContext& context = *shown.view->getRenderContext();
                // Checked before the case runs: a context of the wrong kind would make the
                // expectations below meaningless. The ASSERT leaves only this lambda, so the loop
                // goes on to the next case.
                ASSERT_EQ(context.isCoreProfile(), core);
                if (core) {
                    try {
                        each.call(context);
                        // Reached only if the call returned normally, so a core context that
                        // quietly accepts the call fails the test.
                        ADD_FAILURE() << "not refused";
                    } catch (const UnsupportedFeatureException& refused) {
                        // Two parts of the text are checked: the name of what refused, so that a
                        // refusal from some other class doesn't pass for this one, and the common
                        // phrase giving the reason.
                        std::string text = refused.toString().getText();
                        EXPECT_NE(text.find(each.named), std::string::npos) << text;
                        EXPECT_NE(text.find("needs the fixed pipeline"), std::string::npos) << text;
                    }
                } else {
                    EXPECT_NO_THROW(each.call(context));
                }
                // Asked after each case because glGetError also resets the flag it returns, so an
                // error is reported with the case that raised it and not with a later one.
                EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
            });
        }
        // GoogleTest evaluates the streamed text only when the check fails, so front() is never
        // called on an empty list.
        EXPECT_TRUE(shown.view->errors().empty()) << shown.view->errors().front().message.text;
    }
}

// An indexed square from buffer objects, textured through the appearance (texture stack, shader stack)
// with a `#version 330 core` program, shows the texture's four quadrants; the mode stack's blending and
// colour mask reach GL.
TEST_F(CoreProfileTest, AnIndexedTexturedMeshDrawsWithACoreProgram)
{
    ViewWindow shown(coreDebug());
    ASSERT_TRUE(shown.created) << shown.view->getFailure().getText();
    shown.inContext([&] {
        RenderContext& context = *shown.view->getRenderContext();
        ASSERT_TRUE(context.isCoreProfile());
        auto texture = Pointer<Texture2D>::adopt(quadrantTexture());
        auto shader = Pointer<ProgrammableShader>::adopt(program(texturedVertex,
                                                                 "#version 330 core\n"
                                                                 "in vec2 uv;\n"
                                                                 "uniform sampler2D picture;\n"
                                                                 "out vec4 colour;\n"
                                                                 "void main() { colour = texture(picture, uv); }\n"));
        // The mask comes from the linked program's attributes: locations 0 and 8 of the vertex
        // source are the position and unit 0's texture coordinates.
        EXPECT_EQ(shader->getArrayMask(), BINDING_POSITION | bindingOfTextureUnit(0));
        auto appearance = Pointer<Appearance>::adopt(new Appearance());
        appearance->setShader(shader.get());
        appearance->setTexture(0, texture.get());
        auto mesh = Pointer<IndexMesh>::adopt(indexedSquare());
        mesh->setAppearance(appearance.get());
        auto mode = Pointer<Mode>::adopt(new Mode());
        // Both draws below lie at the same depth and clear() empties only the colour buffer, so
        // depth testing is off in both modes to let the pixels depend on colour alone.
        mode->depthFunc = Mode::OFF;
        context.modeStack.set(mode.get());

        clear();
        mesh->draw();
        glFinish();
        // The view is 64 pixels wide and high, so 16 and 48 fall well inside the quadrants: pixel
        // 16 has its centre at 16.5 / 64, about 0.26, in the first texel, and pixel 48 at about
        // 0.76, in the second.
        expectNear(backPixel(16, 16), {255, 0, 0, 255}, "bottom left");
        expectNear(backPixel(48, 16), {0, 255, 0, 255}, "bottom right");
        expectNear(backPixel(16, 48), {0, 0, 255, 255}, "top left");
        expectNear(backPixel(48, 48), {255, 255, 255, 255}, "top right");

        // Only the first triangle (below the diagonal), with a mode that writes only green.
        clear();
        // This mode is set only after the clear. Under its mask the clear would leave the red and
        // blue of the first drawing in place, and the red texel and the undrawn corner would not
        // read black.
        auto greenOnly = Pointer<Mode>::adopt(new Mode());
        greenOnly->depthFunc = Mode::OFF;
        greenOnly->colourMask[0] = greenOnly->colourMask[2] = false;
        context.modeStack.set(greenOnly.get());
        // Indices 0, 1, 2 give the triangle where x is greater than y: (48, 16), (20, 8) and (60,
        // 40) lie inside it, (8, 56) outside.
        mesh->setRange(0, 3);
        mesh->draw();
        glFinish();
        expectNear(backPixel(48, 16), {0, 255, 0, 255}, "a green texel");
        expectNear(backPixel(20, 8), {0, 0, 0, 255}, "a red texel, its red masked");
        expectNear(backPixel(60, 40), {0, 255, 0, 255}, "a white texel, green alone");
        expectNear(backPixel(8, 56), {0, 0, 0, 255}, "above the diagonal, not drawn");
        // Brings back the mode with all channels writable, and comes before glGetError so that
        // this switch is covered as well.
        context.modeStack.set(mode.get());
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    });
    EXPECT_TRUE(shown.view->errors().empty()) << shown.view->errors().front().message.text;
}

// A non-indexed mesh with colours of unsigned bytes: they reach the program normalized, as the fixed
// pipeline takes them. A second shader with other attributes switches the arrays over.
TEST_F(CoreProfileTest, AVertexMeshFeedsNormalizedColoursToItsProgram)
{
    ViewWindow shown(coreDebug());
    ASSERT_TRUE(shown.created) << shown.view->getFailure().getText();
    shown.inContext([&] {
        // Two floats and four bytes make 12 bytes with no padding, the layout the vertex format
        // below describes.
        struct Vertex {
            float x, y;
            unsigned char rgba[4];
        };
        // One triangle reaching out to 3 covers the whole viewport, its long edge just touching
        // the top right corner at (1, 1). All corners have the same colour, so the place of the
        // sampled pixel doesn't matter.
        const Vertex corners[] = {
            {-1, -1, {255, 128, 0, 255}}, {3, -1, {255, 128, 0, 255}}, {-1, 3, {255, 128, 0, 255}}};
        VertexFormat format;
        format.add(TYPE_FLOAT2, BINDING_POSITION);
        format.add(TYPE_UBYTE4, BINDING_COLOUR);
        // The write below hands over whole Vertex structs, so a stride of another size would
        // misplace every vertex after the first.
        ASSERT_EQ(format.stride, sizeof(Vertex));
        auto vertices = Pointer<VertexBuffer>::adopt(VertexBuffer::create(format, 3, USAGE_DYNAMIC));
        ASSERT_NE(vertices.get(), nullptr);
        vertices->write(0, corners, 3);
        auto coloured = Pointer<ProgrammableShader>::adopt(
            program("#version 330 core\n"
                    "layout(location = 0) in vec2 position;\n"
                    "layout(location = 2) in vec4 colour;\n"
                    "out vec4 shade;\n"
                    "void main() { gl_Position = vec4(position, 0.0, 1.0); shade = colour; }\n",
                    "#version 330 core\nin vec4 shade;\nout vec4 colour;\nvoid main() { colour = shade; }\n"));
        EXPECT_EQ(coloured->getArrayMask(), BINDING_POSITION | BINDING_COLOUR);
        auto appearance = Pointer<Appearance>::adopt(new Appearance());
        appearance->setShader(coloured.get());
        auto mesh = Pointer<VertexMesh>::adopt(new VertexMesh());
        mesh->setBuffer(vertices.get(), 0);
        mesh->setAppearance(appearance.get());
        clear();
        mesh->draw();
        glFinish();
        // Green is the channel that shows the normalizing: 128 becomes 128 / 255, about 0.5, and
        // is written back as 128, while an unnormalized 128.0 would be clamped to 1 and read 255.
        // Red would read 255 either way.
        expectNear(backPixel(32, 32), {255, 128, 0, 255}, "the vertices' colour");

        // The textured square after it: the colour array goes off, the texture coordinates come on.
        auto texture = Pointer<Texture2D>::adopt(quadrantTexture());
        auto textured = Pointer<ProgrammableShader>::adopt(
            program(texturedVertex, "#version 330 core\nin vec2 uv;\nuniform sampler2D t;\nout vec4 colour;\n"
                                    "void main() { colour = texture(t, uv); }\n"));
        auto second = Pointer<Appearance>::adopt(new Appearance());
        second->setShader(textured.get());
        second->setTexture(0, texture.get());
        auto square = Pointer<IndexMesh>::adopt(indexedSquare());
        square->setAppearance(second.get());
        // Drawn without a clear in between, so the pixel read below shows the square only if it
        // really replaced the first mesh's colour.
        square->draw();
        glFinish();
        RenderContext& context = *shown.view->getRenderContext();
        EXPECT_EQ(context.shaderStack.arrayMask, BINDING_POSITION | bindingOfTextureUnit(0));
        // Starts at 1, the wrong answer, so a query that writes nothing can't pass. Location 2 is
        // the colour attribute of the first program.
        GLint colourOn = 1;
        glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &colourOn);
        EXPECT_EQ(colourOn, 0);
        expectNear(backPixel(48, 48), {255, 255, 255, 255}, "the square over it");
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    });
    EXPECT_TRUE(shown.view->errors().empty()) << shown.view->errors().front().message.text;
}

// Textures of the core profile: a cube map sampled by direction after a 2-D texture on the same unit, an
// alpha texture read back as alpha, levels GL builds (-2) present, and a parameter buffer's block.
TEST_F(CoreProfileTest, CubeAlphaAndGeneratedTexturesWorkInACoreContext)
{
    ViewWindow shown(coreDebug());
    ASSERT_TRUE(shown.created) << shown.view->getFailure().getText();
    shown.inContext([&] {
        RenderContext& context = *shown.view->getRenderContext();
        // Faces +X, -X, +Y, -Y, +Z, -Z, one texel each.
        const unsigned char colours[6][4] = {{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                             {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
        // Links the six images into a list in face order. The Pointer in the loop ends with each
        // round, so faces has to hold the first image and each image the one after it; that is
        // what keeps last usable in the next round.
        Pointer<graphics::Image> faces;
        graphics::Image* last = nullptr;
        for (const auto& colour : colours) {
            auto face = Pointer<graphics::Bitmap>::adopt(bitmap(graphics::RGBA8, 1, 1, colour, 4));
            if (last)
                last->setNext(face.get());
            else
                faces = face.get();
            last = face.get();
        }
        auto cube = Pointer<CubeTexture>::adopt(CubeTexture::create(faces.get(), 1));
        auto flat = Pointer<Texture2D>::adopt(quadrantTexture());
        // Puts a 2-D texture on unit 0 first, so that drawing with the cube map has to change the
        // unit's target as well as its texture. The check of targets[0] after the draw looks for
        // that change.
        context.textureStack.set(0, flat.get());
        // Uses the texture coordinates only to pick one of two fixed directions: the left half
        // looks along +X, the red face, and the right half along -Z, the last face in the list,
        // magenta.
        auto direction = Pointer<ProgrammableShader>::adopt(
            program(texturedVertex, "#version 330 core\n"
                                    "in vec2 uv;\n"
                                    "uniform samplerCube sky;\n"
                                    "out vec4 colour;\n"
                                    "void main() { colour = texture(sky, uv.x < 0.5 ? vec3(1, 0, 0) "
                                    ": vec3(0, 0, -1)); }\n"));
        auto appearance = Pointer<Appearance>::adopt(new Appearance());
        appearance->setShader(direction.get());
        appearance->setTexture(0, cube.get());
        auto square = Pointer<IndexMesh>::adopt(indexedSquare());
        square->setAppearance(appearance.get());
        clear();
        square->draw();
        glFinish();
        EXPECT_EQ(context.textureStack.targets[0], std::uint32_t(GL_TEXTURE_CUBE_MAP));
        expectNear(backPixel(16, 32), {255, 0, 0, 255}, "+X");
        expectNear(backPixel(48, 32), {255, 0, 255, 255}, "-Z");

        // Bottom row first, as in the quadrant texture: 0 and 64 below, 128 and 255 above. Pixel
        // (48, 16) falls in the right column of the bottom row and so reads 64.
        const unsigned char alpha[4] = {0, 64, 128, 255};
        auto alphaImage = Pointer<graphics::Bitmap>::adopt(bitmap(graphics::ALPHA8, 2, 2, alpha, 4));
        auto alphaTexture = Pointer<Texture2D>::adopt(Texture2D::create(alphaImage, 1));
        // Shows alpha as red and the sum of the colour channels as green, so a green of 0 proves
        // that the texture gives no colour of its own.
        auto alphaShader = Pointer<ProgrammableShader>::adopt(program(
            texturedVertex, "#version 330 core\nin vec2 uv;\nuniform sampler2D t;\nout vec4 colour;\n"
                            "void main() { vec4 c = texture(t, uv); colour = vec4(c.a, c.r + c.g + c.b, 0.0, 1.0); "
                            "}\n"));
        auto alphaLook = Pointer<Appearance>::adopt(new Appearance());
        alphaLook->setShader(alphaShader.get());
        alphaLook->setTexture(0, alphaTexture.get());
        // The same mesh with another appearance; unit 0 now has to go back from the cube map to a
        // 2-D texture.
        square->setAppearance(alphaLook.get());
        clear();
        square->draw();
        glFinish();
        expectNear(backPixel(48, 16), {64, 0, 0, 255}, "the alpha, no colour");
        expectNear(backPixel(48, 48), {255, 0, 0, 255}, "full alpha");

        auto generated = Pointer<Texture2D>::adopt(quadrantTexture(-2));
        // The query below asks about the texture bound at the active unit, so the texture has to
        // be set first. Level 1 of a 2 x 2 image is 1 x 1, and smallest starts at 0, so a missing
        // level doesn't pass.
        context.textureStack.set(0, generated.get());
        GLint smallest = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &smallest);
        EXPECT_EQ(smallest, 1) << "level 1 built by GL";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

        ParameterFormat parameters;
        parameters.add("position", TYPE_MATRIX4, 0);
        auto block = Pointer<ParameterBuffer>::adopt(ParameterBuffer::create(parameters));
        // Nothing is drawn with the block: the check is that it can be created in this context and
        // finds its parameter by name.
        EXPECT_NE(block->getParameter("position"), nullptr);
    });
    EXPECT_TRUE(shown.view->errors().empty()) << shown.view->errors().front().message.text;
}

} // namespace
} // namespace tessera::gui::test
