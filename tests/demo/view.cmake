# The camera control's arithmetic, and the camera control on a real view window with real input.
tessera_test(tessera-test-demo-view LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/GuiMathTest.cpp
    LIBS tessera_demo)
tessera_test(tessera-test-demo-gui LABEL gl
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/GuiTest.cpp
    LIBS tessera_demo X11::X11 X11::Xtst)
tessera_test(tessera-test-demo-mainview LABEL gl
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainViewTest.cpp
    LIBS tessera_demo)
