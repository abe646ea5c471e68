# The application, the main window, the ticker and the scene; the command line and the screenshot.
list(APPEND demo_sources
    ${CMAKE_CURRENT_LIST_DIR}/Options.cpp
    ${CMAKE_CURRENT_LIST_DIR}/FrameCapture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/SampleApplication.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MainWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OpenGLTicker.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Scene.cpp)
