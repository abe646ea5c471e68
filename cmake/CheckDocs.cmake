# Builds the API reference and fails on any Doxygen warning: every public class and function is
# documented, so a warning is always a new gap (or a broken comment).
# cmake -DBUILD=<build folder> -DSOURCE=<source folder> -P CheckDocs.cmake
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target docs RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "the docs target failed")
endif()
file(STRINGS ${BUILD}/docs/warnings.txt warnings)
list(FILTER warnings EXCLUDE REGEX "^[ \t]*$")
list(REMOVE_DUPLICATES warnings)
if(warnings)
    list(LENGTH warnings count)
    list(JOIN warnings "\n" text)
    string(REPLACE "${SOURCE}/" "" text "${text}")
    message(FATAL_ERROR "${count} Doxygen warnings (document what they name):\n${text}")
endif()

# The comments reach the pages as written: no escape of the input filter is left in any page (a filter
# that over-escapes its back-references puts a literal "\2" before every member's text), and known
# sentences of a known class read whole, its class text and a member's text alike.
set(html ${BUILD}/docs/html)
file(GLOB pages ${html}/*.html)
set(garbled "")
foreach(page IN LISTS pages)
    file(STRINGS ${page} hits REGEX "\\\\[0-9]")
    if(hits)
        list(GET hits 0 first)
        get_filename_component(name ${page} NAME)
        string(APPEND garbled "\n${name}: ${first}")
    endif()
endforeach()
if(garbled)
    message(FATAL_ERROR "stray escapes in the API reference:${garbled}")
endif()
set(window_page ${html}/classtessera_1_1gui_1_1Window.html)
if(NOT EXISTS ${window_page})
    message(FATAL_ERROR "no page for tessera::gui::Window: ${window_page}")
endif()
file(READ ${window_page} text)
string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
foreach(sentence IN ITEMS
        "<div class=\"textblock\"><p >A top-level desktop window. </p> <p >It is a looper: its thread creates the system window, so the window procedure, painting, layout and every input operation of the window and of its views run there."
        "<p>Starts the looper thread and has it create the window, the views' child windows and show it; true once all of them exist. </p>")
    string(FIND "${text}" "${sentence}" found)
    if(found EQUAL -1)
        message(FATAL_ERROR "the page of tessera::gui::Window lacks the sentence:\n${sentence}")
    endif()
endforeach()
message("the API reference builds without warnings and reads as written: ${html}/index.html")
