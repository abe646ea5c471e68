# Models, the sky and the spring model.
list(APPEND graphics3d_sources
    ${CMAKE_CURRENT_LIST_DIR}/Model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SkyModel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SpringModel.cpp)
