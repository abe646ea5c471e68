# Threads, mutexes, signals and the ticker.
list(APPEND system_sources
    ${CMAKE_CURRENT_LIST_DIR}/Signal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Thread.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Ticker.cpp)
