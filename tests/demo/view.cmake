# The camera control's arithmetic, and the camera control on a real view window with real input.
tessera_test(tessera-test-demo-view LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/GuiMathTest.cpp
    LIBS tessera_demo)
tessera_test(tessera-test-demo-mainview LABEL gl
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/MainViewTest.cpp
    LIBS tessera_demo)
# These drive the one pointer of the X server: never at the same time as another test that does.
set_tests_properties(tessera-test-demo-mainview PROPERTIES RESOURCE_LOCK "x-input;demo-window")
if(TESSERA_X11) # it drives the X server
    tessera_test(tessera-test-demo-gui LABEL gl
        SOURCES ${CMAKE_CURRENT_LIST_DIR}/GuiTest.cpp
        LIBS tessera_demo X11::X11 X11::Xtst)
    target_include_directories(tessera-test-demo-gui PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform)
    set_tests_properties(tessera-test-demo-gui PROPERTIES RESOURCE_LOCK "x-input;demo-window")
endif()
