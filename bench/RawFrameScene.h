#pragma once

#include "RawFrameFilm.h"

#include <GL/glew.h>

#include <string>

// The demonstration's frame in plain OpenGL: the sky box with the cube map in fixed function, then the film
// with the environment shader blended over it, with the same buffers, textures, matrices and state, and
// nothing cached or wrapped. Needs a current context on which glewInit has run; reads the demonstration's
// run folder (the current directory): data/uffizi_cross.dds, data/pellicle.jpg, envshader.vp, envshader.pp.
namespace rawframe {

class Scene {
public:
    // Where the set-up's time went, in milliseconds of wall time.
    struct Startup {
        double skyMs = 0.0;         // reading the cube map, uploading it, generating its mipmaps
        double filmTextureMs = 0.0; // decoding the JPEG, uploading it, generating its mipmaps
        double shaderMs = 0.0;      // compiling and linking the environment shader
        double warmUpMs = 0.0;      // buffers, then the 1000 relaxation steps of the start-up
    };

    // Throws std::runtime_error with the file or GL step that failed.
    Scene(int width, int height);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // One frame at `seconds` since the start; without filmStep the film stands still (its vertices are still
    // recomputed and uploaded, so the GL work stays the same).
    void drawFrame(bool filmStep, double seconds);
    // Thread CPU time spent in the film's steps (wire loop and two relaxations), in seconds, over all frames.
    double filmStepSeconds() const { return filmStepTime; }
    const Startup& getStartup() const { return startup; }

private:
    void setUpState(int width, int height);
    void loadSky();
    void loadFilmTexture();
    void loadShader();
    void buildSkyBox();
    void buildFilmBuffers();
    void drawSky();
    void drawFilm();

    Film film;
    GLuint cubeTexture = 0;
    GLuint filmTexture = 0;
    GLuint program = 0;
    GLuint skyVertices = 0;
    GLuint skyIndices = 0;
    GLuint filmVertices = 0;
    GLuint filmIndices = 0;
    GLsizei filmIndexCount = 0;
    bool lightSet = false;
    double filmStepTime = 0.0;
    Startup startup;
};

} // namespace rawframe
