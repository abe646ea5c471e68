# Windows, input, pixel formats and GL contexts on Xlib and GLX.
add_library(tessera_platform_x11 STATIC
    ${CMAKE_CURRENT_LIST_DIR}/X11Connection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11DeviceContext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11ErrorTrap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11Events.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11FullScreen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11Keyboard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11Native.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11Paint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11Window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../glx/GlxContext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../glx/GlxPixelFormat.cpp)
target_include_directories(tessera_platform_x11 PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src> $<INSTALL_INTERFACE:include>)
target_link_libraries(tessera_platform_x11 PUBLIC tessera_platform_threads X11::X11 OpenGL::GL OpenGL::GLX GLEW::GLEW)
