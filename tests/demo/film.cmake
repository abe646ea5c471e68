# The wire loop and the film's simulation without a display; the sky cube map against a real Mesa context.
tessera_test(tessera-test-demo-wire LABEL unit
    SOURCES RandomTest.cpp FunctionTest.cpp WireTest.cpp WireTubeTest.cpp PauseTest.cpp
    LIBS tessera_demo
    TIMEOUT 900)
tessera_test(tessera-test-demo-sky LABEL gl
    SOURCES ${PROJECT_SOURCE_DIR}/tests/graphics3d/GeometryGlWindow.cpp SkyTest.cpp
    LIBS tessera_demo)
target_include_directories(tessera-test-demo-sky PRIVATE ${PROJECT_SOURCE_DIR}/tests/graphics3d)
