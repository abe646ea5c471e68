# Models: the grid of the spring model without a display; the sky and the film against a real Mesa context.
tessera_test(tessera-test-graphics3d-models LABEL unit
    SOURCES SpringGridTest.cpp ModelTest.cpp
    LIBS tessera_graphics3d)
tessera_test(tessera-test-graphics3d-models-gl LABEL gl
    SOURCES GeometryGlWindow.cpp SkyModelGlTest.cpp SpringModelGlTest.cpp
    LIBS tessera_graphics3d)
