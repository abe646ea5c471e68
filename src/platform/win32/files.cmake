# Files, directory search, time and the last error on Win32.
add_library(tessera_platform_files STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Win32File.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32Directory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32Time.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32LastError.cpp)
target_include_directories(tessera_platform_files PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src> $<INSTALL_INTERFACE:include>)
target_link_libraries(tessera_platform_files PUBLIC tessera_platform_threads kernel32)
