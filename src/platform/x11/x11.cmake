add_library(tessera_platform_x11 STATIC
    ${CMAKE_CURRENT_LIST_DIR}/../Placeholder.cpp)
target_include_directories(tessera_platform_x11 PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src> $<INSTALL_INTERFACE:include>)
target_link_libraries(tessera_platform_x11 PUBLIC tessera_platform_threads X11::X11 OpenGL::GL OpenGL::GLX GLEW::GLEW)
