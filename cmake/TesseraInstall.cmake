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
if(WIN32 OR TESSERA_X11)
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
