# Threads, locks, events, waitable timers and thread message queues on POSIX.
add_library(tessera_platform_threads STATIC
    ${CMAKE_CURRENT_LIST_DIR}/PosixThread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PosixCriticalSection.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PosixEvent.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PosixWaitableTimer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PosixThreadLocalSlot.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PosixMessageQueue.cpp)
target_include_directories(tessera_platform_threads PUBLIC
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/src> $<INSTALL_INTERFACE:include>)
target_link_libraries(tessera_platform_threads PUBLIC Threads::Threads)
