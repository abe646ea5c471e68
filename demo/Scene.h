#pragma once

#include <tessera/math/Matrix4.h>

// The demonstration's scene: built once when the demo view has its render context, drawn on every paint,
// released when the view is destroyed. All three run on the view's thread with its render context current;
// MainView's setUpScene, render and tearDownScene call them.
namespace tessera::demo {

// Builds camera, modes, light, sky, film texture, shader, film and wire loop; fills the shader's "position"
// parameter with viewMatrix so that the first frame is drawn with a defined matrix. Throws what the data
// files or GL resource creation throw.
bool setUpScene(const Matrix4<float>& viewMatrix);

// One frame: sky, then the film blended over it, then the wire loop and the film advance for the next frame.
void renderScene(const Matrix4<float>& viewMatrix);

// Releases the film and the sky.
bool tearDownScene();

} // namespace tessera::demo
