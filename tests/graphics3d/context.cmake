# The render context, its stacks and the render resources, against a real Mesa context on the X display
# (one window per binary, a fresh GL context per test).
tessera_test(tessera-test-graphics3d-render-unit LABEL unit
    SOURCES Graphics3dExceptionTest.cpp
    LIBS tessera_graphics3d)
tessera_test(tessera-test-graphics3d-render LABEL gl
    SOURCES RenderGlFixture.cpp ContextTest.cpp StackTest.cpp ModeTest.cpp MaterialLightTest.cpp CameraTest.cpp
        AppearanceTest.cpp TextureTest.cpp FixedShaderTest.cpp ProgrammableShaderTest.cpp DrawTest.cpp
    LIBS tessera_graphics3d)
