# Models: the grid of the spring model without a display; the sky and the film against a real Mesa context.
tessera_test(graphics3d_models_test LABEL unit
    SOURCES SpringGridTest.cpp ModelTest.cpp
    LIBS tessera_graphics3d)
tessera_test(graphics3d_models_gl_test LABEL gl
    SOURCES ModelGlWindow.cpp SkyModelGlTest.cpp SpringModelGlTest.cpp
    LIBS tessera_graphics3d)
