add_library(tessera_platform_files STATIC
    ${CMAKE_CURRENT_LIST_DIR}/PosixFile.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PosixFileTimes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PosixDirectory.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PosixTime.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PosixLastError.cpp)
target_include_directories(tessera_platform_files PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src> $<INSTALL_INTERFACE:include>)
target_link_libraries(tessera_platform_files PUBLIC Threads::Threads)
