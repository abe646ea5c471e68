# The demonstration's frame in plain OpenGL, and the meter that counts a program's frames from outside;
# bench/frame-compare runs both against tessera-demo. Not Google Benchmark binaries, so not tessera-bench-*.
add_executable(tessera-raw-frame RawFrame.cpp RawFrameScene.cpp RawFrameFilm.cpp)
target_link_libraries(tessera-raw-frame PRIVATE GLEW::GLEW OpenGL::GL OpenGL::GLX X11::X11 JPEG::JPEG)

if(TARGET X11::Xdamage)
    add_executable(tessera-frame-meter RawFrameMeter.cpp)
    target_link_libraries(tessera-frame-meter PRIVATE X11::Xdamage X11::Xfixes X11::X11)
else()
    message(STATUS "libXdamage not found: tessera-frame-meter is not built (scripts/setup installs it)")
endif()
