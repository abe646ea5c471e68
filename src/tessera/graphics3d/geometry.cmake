# Vertex and parameter formats, vertex and index buffers, bounds, meshes and the mesh builder.
list(APPEND graphics3d_sources
    ${CMAKE_CURRENT_LIST_DIR}/TypeCode.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VertexFormat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterFormat.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ParameterBuffer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/BufferFunctions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VertexBuffer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IndexBuffer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Bounds.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Mesh.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VertexMesh.cpp
    ${CMAKE_CURRENT_LIST_DIR}/IndexMesh.cpp
    ${CMAKE_CURRENT_LIST_DIR}/MeshBuilder.cpp)
