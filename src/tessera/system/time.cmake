list(APPEND system_sources
    ${CMAKE_CURRENT_LIST_DIR}/Timestamp.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Timer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/System.cpp)
