#include "Scene.h"

#include "Report.h"
#include "Sky.h"
#include "Wire.h"
#include "WireTube.h"

#include <tessera/graphics/Image.h>
#include <tessera/graphics/TranslatorJPG.h>
#include <tessera/graphics3d/Appearance.h>
#include <tessera/graphics3d/Camera.h>
#include <tessera/graphics3d/ColourMaterial.h>
#include <tessera/graphics3d/Context.h>
#include <tessera/graphics3d/IndexMesh.h>
#include <tessera/graphics3d/Mode.h>
#include <tessera/graphics3d/ParameterBuffer.h>
#include <tessera/graphics3d/PixelProgram.h>
#include <tessera/graphics3d/PointLight.h>
#include <tessera/graphics3d/ProgrammableShader.h>
#include <tessera/graphics3d/SkyModel.h>
#include <tessera/graphics3d/SpringModel.h>
#include <tessera/graphics3d/Texture2D.h>
#include <tessera/graphics3d/VertexProgram.h>
#include <tessera/io/Content.h>
#include <tessera/io/FileInputStream.h>
#include <tessera/io/SystemFile.h>

#include <GL/glew.h>

#include <cstdint>
#include <cstring>
#include <future>
#include <memory>

namespace tessera::demo {

using namespace graphics3d;

namespace {

// Data files are read only when they are regular files: a pipe or a device could block the reading for good.
// They are shared for reading, so that other programs, another demo among them, may read them meanwhile.
constexpr std::uint32_t DATA_FILE = io::SystemFile::READ | io::SystemFile::SHARE_READ | io::SystemFile::REGULAR;

// The scene lives on the view's thread from setUpScene to tearDownScene; the camera, the modes, the light
// and the parameter buffer stay until the process ends.
Camera* camera = nullptr;
Mode* skyMode = nullptr;
Mode* filmMode = nullptr;
PointLight* light = nullptr;
// sky and membrane each hold one reference, which tearDownScene gives back.
SkyModel* sky = nullptr;
SpringModel* membrane = nullptr;
ParameterBuffer* parameters = nullptr;

// Made when the wire is first shown.
std::unique_ptr<WireTube> wire;
bool wireShown = false;
bool paused = false;
// The shape clock's reading when the film was paused.
std::int64_t pausedClock = 0;

// The caller owns the returned reference and has to adopt it. The translator lives in a block of
// its own, so it is gone before the texture is made, while the decoded image stays until the
// function returns.
Texture2D* loadFilmTexture()
{
    Pointer<io::SystemFile> file = Pointer<io::SystemFile>::adopt(io::SystemFile::open("data/pellicle.jpg", DATA_FILE));
    Pointer<graphics::Image> image;
    {
        Pointer<graphics::TranslatorJPG> translator =
            Pointer<graphics::TranslatorJPG>::adopt(new graphics::TranslatorJPG());
        image = Pointer<graphics::Image>::adopt(translator->read(file->getInputStream(), -1));
    }
    Texture2D* texture = Texture2D::create(image, -2);
    // Minification blends between mipmap levels, so OpenGL treats the texture as incomplete unless
    // its mipmap chain is complete.
    texture->setFilters(GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR);
    return texture;
}

template <typename Program>
Program* loadProgram(const char* path)
{
    return reportFailure(path, [path] {
        Pointer<io::SystemFile> file = Pointer<io::SystemFile>::adopt(io::SystemFile::open(path, DATA_FILE));
        io::Content content;
        // One byte past the limit is enough for the program to refuse the source.
        content.load(file->getInputStream(), ShaderProgram::MAX_SOURCE_LENGTH + 1);
        Program* program = Program::create(content.getData());
        // A failed link names the programs by their files.
        program->setName(path);
        return program;
    });
}

ProgrammableShader* loadFilmShader()
{
    Pointer<VertexProgram> vertex = Pointer<VertexProgram>::adopt(loadProgram<VertexProgram>("envshader.vp"));
    Pointer<PixelProgram> pixel = Pointer<PixelProgram>::adopt(loadProgram<PixelProgram>("envshader.pp"));
    Pointer<ProgrammableShader> shader = Pointer<ProgrammableShader>::adopt(new ProgrammableShader());
    shader->attach(vertex);
    shader->attach(pixel);
    shader->link();
    // The local Pointer drops its reference on return. The count goes from 1 to 2 here and back to
    // 1, which is the caller's; without this line the caller would get a destroyed shader.
    shader->retain();
    return shader;
}

void createStateObjects()
{
    camera = new Camera();
    camera->far = 1700.0f;
    camera->apply();

    skyMode = new Mode();
    skyMode->depthFunc = GL_LESS;
    skyMode->depthWrite = true;

    filmMode = new Mode();
    filmMode->depthFunc = GL_LESS;
    // The film tests depth but leaves it unchanged, so that its folds do not hide one another
    // whatever order their triangles come in.
    filmMode->depthWrite = false;
    // Each colour is multiplied by itself before the sum: result = film² + background². A film
    // value of 0.5 over a background of 0.8 gives 0.25 + 0.64 = 0.89, so dark parts of the film
    // add little light.
    filmMode->blendSrc = GL_SRC_COLOR;
    filmMode->blendDst = GL_DST_COLOR;
    filmMode->blendEquation = GL_FUNC_ADD;

    light = new PointLight();
    light->position = {900.0f, 790.0f, 400.0f};
    light->ambient = {0.2f, 0.2f, 0.2f, 0.0f};
    light->diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
    light->specular = {0.3f, 0.3f, 0.3f, 0.0f};
}

Appearance* createFilmAppearance()
{
    Pointer<Texture2D> filmTexture = Pointer<Texture2D>::adopt(reportFailure("data/pellicle.jpg", loadFilmTexture));
    Pointer<ColourMaterial> material = Pointer<ColourMaterial>::adopt(new ColourMaterial());
    material->setAmbient(0.2f, 0.1f, 0.1f, 0.0f);
    material->setDiffuse(1.0f, 0.8f, 0.9f, 0.0f);
    material->setSpecular(1.0f, 0.8f, 0.7f, 0.0f);
    material->setEmission(0.0f, 0.0f, 0.0f, 0.0f);
    material->setShininess(0.0f);
    Pointer<ProgrammableShader> shader = Pointer<ProgrammableShader>::adopt(loadFilmShader());

    auto* appearance = new Appearance();
    appearance->setShader(shader);
    appearance->setMaterial(material);
    appearance->setTexture(0, filmTexture);
    appearance->setTexture(1, sky->getMesh()->getAppearance()->getTexture(0));
    return appearance;
}

// Copies the whole matrix into the "position" slot, so parameters must exist already and the slot
// must have room for all of viewMatrix.m.
void storeViewMatrix(const Matrix4<float>& viewMatrix)
{
    std::memcpy(parameters->getParameter("position"), viewMatrix.getData(), sizeof viewMatrix.m);
}

} // namespace

bool setUpScene(const Matrix4<float>& viewMatrix)
{
    createStateObjects();
    sky = createSky();
    // The wire and the film's warm-up touch no GL and nothing the film's texture and shader use: they run on
    // a thread of their own while those load. Until the warm-up is back, nothing here touches the membrane.
    membrane = new SpringModel(1, 50, 5.0f);
    std::future<void> warmUp = std::async(std::launch::async, [] { startWire(membrane); });
    Pointer<Appearance> appearance = Pointer<Appearance>::adopt(createFilmAppearance());
    warmUp.get();
    // The shapes' clock starts as the set-up ends, as it would after a warm-up here.
    shapeClock.reset(0);
    membrane->getMesh()->setAppearance(appearance);
    parameters = ParameterBuffer::create(*membrane->getParameterFormat());
    storeViewMatrix(viewMatrix);
    return true;
}

void renderScene(const Matrix4<float>& viewMatrix)
{
    Context* context = Context::current();
    // This mode comes before glClear because OpenGL clears depth only while depth writes are on.
    // The previous frame ended in filmMode, which turns them off, and its depth values would
    // otherwise survive.
    context->modeStack.set(skyMode);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    sky->draw(parameters);

    context->modeStack.set(filmMode);
    context->matrixStack.setMode(GL_MODELVIEW);
    // OpenGL transforms a light's position by the modelview matrix current when it is set; with
    // the identity, the position counts as eye coordinates.
    glLoadIdentity();
    context->lightStack.set(0, light);
    // The film is an open sheet and can be seen from either side.
    glDisable(GL_CULL_FACE);
    // The wire writes depth before the film is drawn, so that the film, which writes none, still passes
    // behind it where it should.
    if (wireShown) {
        if (!wire)
            wire = std::make_unique<WireTube>();
        wire->update();
        wire->draw(viewMatrix);
        // WireTube::draw leaves its own depth-writing mode set, so the film's mode is put back.
        context->modeStack.set(filmMode);
    }
    storeViewMatrix(viewMatrix);
    membrane->update();
    membrane->draw(parameters);

    // Pausing skips just this step; the view matrix above is still stored, so the camera can move
    // around a still film.
    if (!paused)
        advanceWire();
}

bool tearDownScene()
{
    // The null tests below let this run again, or after a setup that stopped early.
    wire.reset();
    if (membrane) {
        membrane->release();
        membrane = nullptr;
    }
    if (sky) {
        sky->release();
        sky = nullptr;
    }
    return true;
}

void setWireShown(bool shown)
{
    wireShown = shown;
}

bool isWireShown()
{
    return wireShown;
}

void setScenePaused(bool pause)
{
    // A repeated pause must not overwrite pausedClock with a later reading.
    if (pause == paused)
        return;
    paused = pause;
    // Pausing at 3200 ms and resuming a minute later sets the clock back to 3200, so the morph
    // continues from there instead of jumping ahead.
    if (paused)
        pausedClock = shapeClock.update();
    else
        shapeClock.reset(pausedClock);
}

bool isScenePaused()
{
    return paused;
}

} // namespace tessera::demo
