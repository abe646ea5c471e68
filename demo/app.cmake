# The application, the main window, the ticker and the scene.
list(APPEND demo_sources
    ${CMAKE_CURRENT_LIST_DIR}/SampleApplication.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OpenGLTicker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Scene.cpp)
