# cmake -DSOURCE_DIR=<tree> -DWORK_DIR=<scratch folder> -DGENERATOR=<generator> -P CheckLayers.cmake
#
# Configures the framework alone in a scratch folder with --graphviz and checks its link graph:
# - the core (object with types, container and math), geometry and physics reach no library but the core
#   (and the C++ runtime's threads);
# - the layers below the windows (system, io, application, graphics, freetype) reach no windowing or GL library;
# - no library reaches itself (no cycle, such as system and io linking each other), and no module includes a
#   header of a module it does not link (but system, whose standard streams implement io's header-only
#   stream interfaces).
# It also checks that the windowing layer does reach X11 and GL, so that a graph it cannot read fails.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE ${WORK_DIR})
execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} -G ${GENERATOR} --graphviz=${WORK_DIR}/graph/tessera.dot
        -DTESSERA_BUILD_TESTS=OFF -DTESSERA_BUILD_BENCH=OFF -DTESSERA_BUILD_DEMO=OFF -DTESSERA_X11=ON
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "Configuring the tree failed:\n${output}")
endif()

# Every edge is written with a comment that names both ends: `"node3" -> "node4"  // from -> to`.
file(STRINGS ${WORK_DIR}/graph/tessera.dot lines REGEX "// .+ -> .+$")
set(nodes "")
foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.*// (.+) -> (.+)$" "\\1" from "${line}")
    string(REGEX REPLACE "^.*// (.+) -> (.+)$" "\\2" to "${line}")
    string(MAKE_C_IDENTIFIER "${from}" key)
    list(APPEND edges_${key} "${to}")
    list(APPEND nodes "${from}")
endforeach()

# Everything a target links, directly or through others.
function(reached target out)
    set(seen "")
    set(queue ${target})
    while(queue)
        list(POP_FRONT queue current)
        string(MAKE_C_IDENTIFIER "${current}" key)
        foreach(next IN LISTS edges_${key})
            if(NOT next IN_LIST seen)
                list(APPEND seen "${next}")
                list(APPEND queue "${next}")
            endif()
        endforeach()
    endwhile()
    set(${out} "${seen}" PARENT_SCOPE)
endfunction()

set(failures "")
macro(fail text)
    string(APPEND failures "\n  ${text}")
endmacro()

foreach(target tessera_object tessera_geometry tessera_physics)
    reached(${target} links)
    # The C++ runtime's thread support is not a layer: physics shares a large step among threads.
    list(REMOVE_ITEM links tessera_object Threads::Threads)
    if(links)
        fail("${target} links ${links}: the core, geometry and physics link no library but the core (and the C++ threads)")
    endif()
endforeach()

foreach(target tessera_system tessera_io tessera_application tessera_graphics tessera_freetype)
    reached(${target} links)
    list(FILTER links INCLUDE REGEX "^(tessera_platform.*|X11::.*|OpenGL::.*|GLEW::.*)$")
    list(REMOVE_ITEM links tessera_platform_runtime)
    if(links)
        fail("${target} links ${links}: only the windows and rendering layers link windowing or GL libraries")
    endif()
endforeach()

list(REMOVE_DUPLICATES nodes)
foreach(target IN LISTS nodes)
    if(target MATCHES "^tessera")
        reached(${target} links)
        if(target IN_LIST links)
            fail("${target} links itself through ${links}: a cycle")
        endif()
    endif()
endforeach()

foreach(expected X11::X11 OpenGL::GL)
    reached(tessera_gui links)
    if(NOT expected IN_LIST links)
        fail("tessera_gui does not link ${expected}: the graph in ${WORK_DIR}/graph was not read")
    endif()
endforeach()

# The sources say the same: the core, geometry and physics include no platform, X11 or GL header.
file(GLOB_RECURSE core_sources
    ${SOURCE_DIR}/src/tessera/object/* ${SOURCE_DIR}/src/tessera/types/* ${SOURCE_DIR}/src/tessera/container/*
    ${SOURCE_DIR}/src/tessera/math/* ${SOURCE_DIR}/src/tessera/geometry/* ${SOURCE_DIR}/src/tessera/physics/*)
foreach(source IN LISTS core_sources)
    file(STRINGS ${source} includes REGEX "^#include <(platform|X11|GL)/")
    if(includes)
        fail("${source} includes ${includes}")
    endif()
endforeach()

# And a module's headers and sources include the headers of the modules it links only, so that no two modules
# include each other (types, container and math build into object).
file(GLOB module_folders LIST_DIRECTORIES true ${SOURCE_DIR}/src/tessera/*)
foreach(folder IN LISTS module_folders)
    if(NOT IS_DIRECTORY ${folder})
        continue()
    endif()
    get_filename_component(module ${folder} NAME)
    if(module MATCHES "^(types|container|math)$")
        set(module object)
    endif()
    if(NOT tessera_${module} IN_LIST nodes)
        continue()
    endif()
    reached(tessera_${module} links)
    file(GLOB sources ${folder}/*.h ${folder}/*.cpp)
    foreach(source IN LISTS sources)
        file(STRINGS ${source} includes REGEX "^#include <tessera/[a-z0-9]+/")
        foreach(include IN LISTS includes)
            string(REGEX REPLACE "^#include <tessera/([a-z0-9]+)/.*$" "\\1" included "${include}")
            if(included MATCHES "^(types|container|math)$")
                set(included object)
            endif()
            # The standard streams in system implement io's stream interfaces, which are headers only.
            if(module STREQUAL "system" AND included STREQUAL "io")
                continue()
            endif()
            if(NOT included STREQUAL module AND NOT tessera_${included} IN_LIST links)
                string(REGEX REPLACE "^#include " "" header "${include}")
                fail("${source} includes ${header}, but tessera_${module} does not link tessera_${included}")
            endif()
        endforeach()
    endforeach()
endforeach()

if(failures)
    message(FATAL_ERROR "The link graph breaks the layers:${failures}")
endif()
message(STATUS "The link graph keeps to the layers")
