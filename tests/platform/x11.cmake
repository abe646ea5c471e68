# Windows, input, pixel formats and GL contexts of the platform layer, against a real X server and GLX.
tessera_test(tessera-test-platform-x11 LABEL gl
    SOURCES X11WindowTest.cpp X11InputTest.cpp GlxContextTest.cpp
    LIBS tessera_platform_x11 X11::Xtst)
# The pointer and the keyboard focus belong to the whole X server: tests that drive them take turns.
set_tests_properties(tessera-test-platform-x11 PROPERTIES RESOURCE_LOCK x-input)
