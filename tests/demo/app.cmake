# The film's shader files against the real driver.
tessera_test(tessera-test-demo-shaders LABEL gl
    SOURCES ${PROJECT_SOURCE_DIR}/tests/graphics3d/GeometryGlWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/ShaderFilesTest.cpp
    LIBS tessera_demo)
target_include_directories(tessera-test-demo-shaders PRIVATE ${PROJECT_SOURCE_DIR}/tests/graphics3d)
target_compile_definitions(tessera-test-demo-shaders PRIVATE TESSERA_SHADER_FOLDER="${PROJECT_SOURCE_DIR}/demo/data")
# The application, its main window and the ticker before anything opens.
tessera_test(tessera-test-demo-app LABEL unit
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/AppTest.cpp ${CMAKE_CURRENT_LIST_DIR}/OptionsTest.cpp
    LIBS tessera_demo)
# The scene's set-up and first frame, with the run folder's data files.
tessera_test(tessera-test-demo-scene LABEL gl
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SceneTest.cpp
    LIBS tessera_demo)
target_compile_definitions(tessera-test-demo-scene PRIVATE TESSERA_RUN_FOLDER="${CMAKE_BINARY_DIR}/demo/run")
add_dependencies(tessera-test-demo-scene tessera-demo)
# A drag of another test over this window would turn the view before its first frame is read.
set_tests_properties(tessera-test-demo-scene PROPERTIES RESOURCE_LOCK "x-input")
