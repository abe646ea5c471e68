# The film's shader files against the real driver.
tessera_test(tessera-test-demo-shaders LABEL gl
    SOURCES ${PROJECT_SOURCE_DIR}/tests/graphics3d/GeometryGlWindow.cpp ${CMAKE_CURRENT_LIST_DIR}/ShaderFilesTest.cpp
    LIBS tessera_demo)
target_include_directories(tessera-test-demo-shaders PRIVATE ${PROJECT_SOURCE_DIR}/tests/graphics3d)
target_compile_definitions(tessera-test-demo-shaders PRIVATE TESSERA_SHADER_FOLDER="${PROJECT_SOURCE_DIR}/demo/data")
