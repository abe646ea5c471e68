# Compiles every installed public header on its own, as a translation unit of its own, with the warning
# flags a user's build may have, and fails on the first warning.
# cmake -DCOMPILER=<c++ compiler> -DINCLUDE=<installed include folder> -DEXTRA=<more -I flags> -P CompileHeaders.cmake
file(GLOB_RECURSE headers RELATIVE ${INCLUDE} ${INCLUDE}/*.h)
separate_arguments(extra UNIX_COMMAND "${EXTRA}")
set(failed 0)
get_filename_component(name ${COMPILER} NAME)
set(unit ${CMAKE_CURRENT_BINARY_DIR}/compile-headers-${name}.cpp)
foreach(header IN LISTS headers)
    file(WRITE ${unit} "#include <${header}>\n")
    execute_process(
        COMMAND ${COMPILER} -std=c++20 -Wall -Wextra -Wpedantic -Werror -fsyntax-only -I${INCLUDE} ${extra} ${unit}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    if(NOT result EQUAL 0)
        message("${header}:\n${output}")
        math(EXPR failed "${failed} + 1")
    endif()
endforeach()
list(LENGTH headers total)
if(failed)
    message(FATAL_ERROR "${failed} of ${total} headers do not compile cleanly on their own with ${COMPILER}")
endif()
message("${total} headers compile cleanly on their own with ${COMPILER}")
