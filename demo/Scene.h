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

// Releases the film and the sky (and the wire loop's tube, when it was shown).
bool tearDownScene();

// Shows or hides the wire loop the film hangs in, from the next frame on; hidden at start.
void setWireShown(bool shown);
bool isWireShown();
// Stops or restarts the film and the wire loop's clock: while paused the frames show the same film, and the
// morph goes on from where it stopped. The sky and the camera keep following the view.
void setScenePaused(bool paused);
bool isScenePaused();

} // namespace tessera::demo
