# Formats, buffers, bounds, meshes and the mesh builder. The unit tests need no display; the gl tests run
# against a real Mesa context on the X display.
tessera_test(tessera-test-graphics3d-formats LABEL unit
    SOURCES VertexFormatTest.cpp ParameterFormatTest.cpp BoundsTest.cpp
    LIBS tessera_graphics3d)
tessera_test(tessera-test-graphics3d-buffers LABEL unit
    SOURCES BufferTest.cpp MeshConversionTest.cpp MeshTest.cpp
    LIBS tessera_graphics3d)
tessera_test(tessera-test-graphics3d-buffers-gl LABEL gl
    SOURCES GeometryGlWindow.cpp BufferGlTest.cpp MeshDrawGlTest.cpp MeshBuilderGlTest.cpp TexturedMeshGlTest.cpp
    LIBS tessera_graphics3d)
