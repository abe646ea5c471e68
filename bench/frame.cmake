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

# Heap allocations per frame of the demo, counted per thread by a replaced operator new; runs the demo in
# its own process from the run folder.
add_executable(tessera-bench-frame-allocations FrameAllocations.cpp)
target_link_libraries(tessera-bench-frame-allocations PRIVATE tessera_demo OpenGL::GLX ${CMAKE_DL_LIBS})
target_compile_definitions(tessera-bench-frame-allocations PRIVATE TESSERA_RUN_DIR="${CMAKE_BINARY_DIR}/demo/run")
if(TESSERA_BUILD_DEMO)
    add_dependencies(tessera-bench-frame-allocations tessera-demo)
endif()
