# Windows, input, pixel formats and GL contexts of the platform layer, against a real X server and GLX.
tessera_test(tessera-test-platform-x11 LABEL gl
    SOURCES X11WindowTest.cpp X11InputTest.cpp GlxContextTest.cpp
    LIBS tessera_platform_x11 X11::Xtst)
