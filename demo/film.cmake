# The wire loop, random shapes, the film boundary and the wire's tube; the sky cube map and its shader.
list(APPEND demo_sources
    ${CMAKE_CURRENT_LIST_DIR}/Random.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Normal.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Function.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Wire.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WireTube.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CubeTextureShader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Sky.cpp)
