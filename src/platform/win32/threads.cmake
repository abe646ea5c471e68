# Threads, locks, events, waitable timers and thread message queues on Win32.
add_library(tessera_platform_threads STATIC
    ${CMAKE_CURRENT_LIST_DIR}/Win32Thread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32CriticalSection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32Event.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32WaitableTimer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32ThreadLocalSlot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32MessageQueue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Win32Text.cpp)
target_include_directories(tessera_platform_threads PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src> $<INSTALL_INTERFACE:include>)
target_link_libraries(tessera_platform_threads PUBLIC user32 kernel32)
