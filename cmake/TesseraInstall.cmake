include(CMakePackageConfigHelpers)

get_property(module_targets GLOBAL PROPERTY TESSERA_MODULE_TARGETS)
# The process-wide objects are built in one translation unit that every program links whole.
add_library(tessera_process STATIC ${PROJECT_SOURCE_DIR}/src/tessera/ProcessObjects.cpp)
target_link_libraries(tessera_process PUBLIC ${module_targets})
add_library(tessera INTERFACE)
target_link_libraries(tessera INTERFACE
    "$<BUILD_INTERFACE:$<LINK_LIBRARY:WHOLE_ARCHIVE,tessera_process>>"
    "$<INSTALL_INTERFACE:$<LINK_LIBRARY:WHOLE_ARCHIVE,Tessera::tessera_process>>"
    ${module_targets})
add_library(Tessera::tessera ALIAS tessera)

set(platform_targets tessera_platform_runtime)
if(WIN32 OR TESSERA_X11 OR TESSERA_HEADLESS OR TESSERA_WAYLAND)
    list(APPEND platform_targets tessera_platform_display)
endif()
install(TARGETS tessera tessera_process ${module_targets} ${platform_targets} EXPORT TesseraTargets
    ARCHIVE DESTINATION lib
    LIBRARY DESTINATION lib
    INCLUDES DESTINATION include)
install(EXPORT TesseraTargets NAMESPACE Tessera:: DESTINATION lib/cmake/Tessera)
configure_package_config_file(cmake/TesseraConfig.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/TesseraConfig.cmake INSTALL_DESTINATION lib/cmake/Tessera)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TesseraConfigVersion.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/TesseraConfig.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/TesseraConfigVersion.cmake DESTINATION lib/cmake/Tessera)

# pkg-config: the same libraries for builds without CMake. They are listed in the order the modules are
# added, not in link order, so they are linked as one group; the process-wide objects are linked whole.
set(pc_libraries "")
foreach(target IN LISTS module_targets platform_targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
        string(APPEND pc_libraries " -l${target}")
    endif()
endforeach()
if(WIN32)
    set(pc_requires "glew freetype2 libjpeg libpng")
else()
    set(pc_requires "gl glx x11 xcursor xfixes xrandr xi glew freetype2 libjpeg libpng")
    if(TESSERA_HEADLESS OR TESSERA_WAYLAND)
        string(APPEND pc_requires " egl")
    endif()
    if(TESSERA_WAYLAND)
        string(APPEND pc_requires " wayland-client wayland-egl wayland-cursor xkbcommon libdecor-0")
    endif()
endif()
configure_file(cmake/tessera.pc.in ${CMAKE_CURRENT_BINARY_DIR}/tessera.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tessera.pc DESTINATION lib/pkgconfig)

# The licence goes with every copy of the package.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION share/doc/tessera)
