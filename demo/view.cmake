# The demo view, its camera control and its help overlay.
list(APPEND demo_sources
    ${CMAKE_CURRENT_LIST_DIR}/MainView.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Gui.cpp
    ${CMAKE_CURRENT_LIST_DIR}/HelpOverlay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TextShader.cpp)

# The camera control loads a TrueType font from the run folder at start-up; the build copies one that the
# system has installed (no font is kept in the sources).
set(TESSERA_DEMO_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf CACHE FILEPATH
    "TrueType font copied into the demo's run folder")
if(NOT EXISTS ${TESSERA_DEMO_FONT})
    message(FATAL_ERROR "The demo's font ${TESSERA_DEMO_FONT} is missing (Debian package fonts-dejavu-core)")
endif()
get_filename_component(tessera_demo_font_name ${TESSERA_DEMO_FONT} NAME)
set(tessera_demo_font_copy ${TESSERA_RUN_DIR}/${tessera_demo_font_name})
add_custom_command(
    OUTPUT ${tessera_demo_font_copy}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TESSERA_RUN_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${TESSERA_DEMO_FONT} ${tessera_demo_font_copy}
    DEPENDS ${TESSERA_DEMO_FONT}
    COMMENT "Copying the demo's font into the run folder")
add_custom_target(tessera-demo-font ALL DEPENDS ${tessera_demo_font_copy})
