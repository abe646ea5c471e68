# Installs the build into an empty prefix, so that files a former install left cannot hide what this one
# misses or installs by mistake. cmake -DBUILD=<build folder> -DPREFIX=<prefix> -P FreshInstall.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the install failed")
endif()
# Headers that serve the framework's own sources stay out; the platform layer's go under tessera/internal.
foreach(internal tessera/graphics3d/TextureUpload.h tessera/physics/GridKernels.h tessera/physics/RelaxationPlan.h
        tessera/freetype/FreetypeFace.h platform)
    if(EXISTS ${PREFIX}/include/${internal})
        message(FATAL_ERROR "installed as if public: include/${internal}")
    endif()
endforeach()
if(NOT EXISTS ${PREFIX}/include/tessera/internal/platform/Messages.h)
    message(FATAL_ERROR "the platform layer's headers are missing from include/tessera/internal/platform")
endif()
