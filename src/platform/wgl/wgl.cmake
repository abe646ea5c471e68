# Windows, input, pixel formats and GL contexts on Win32 and WGL.
add_library(tessera_platform_wgl STATIC
    ${CMAKE_CURRENT_LIST_DIR}/WglWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WglPaint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WglDeviceContext.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WglPixelFormat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WglContext.cpp)
target_include_directories(tessera_platform_wgl PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src> $<INSTALL_INTERFACE:include>)
target_link_libraries(tessera_platform_wgl PUBLIC tessera_platform_threads OpenGL::GL gdi32 user32)
