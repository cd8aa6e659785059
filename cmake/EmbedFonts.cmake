# The game's rounded UI font (Quicksand, SIL OFL 1.1, Debian package fonts-quicksand) goes
# into the binary, so the game never looks for font files on the player's machine.
# The licence travels with the sources in assets/fonts/.
function(crisp_embed_fonts out)
  set(dir /usr/share/fonts/truetype/quicksand)
  set(entries "")
  set(depends "")
  foreach(weight Regular Bold)
    find_file(CRISP_FONT_${weight} Quicksand-${weight}.ttf PATHS ${dir} NO_DEFAULT_PATH)
    if(NOT CRISP_FONT_${weight})
      message(FATAL_ERROR "Quicksand-${weight}.ttf not found in ${dir}: install fonts-quicksand (scripts/setup)")
    endif()
    list(APPEND entries "Quicksand${weight}=${CRISP_FONT_${weight}}")
    list(APPEND depends ${CRISP_FONT_${weight}})
  endforeach()
  set(output ${CMAKE_BINARY_DIR}/generated/EmbeddedFonts.cpp)
  string(REPLACE ";" "|" entries_arg "${entries}")
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DHEADER=backend/desktop/EmbeddedFonts.h
            -DNAMESPACE=crisp::fonts "-DENTRIES=${entries_arg}" -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS ${depends} ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
    COMMENT "Embedding the UI font"
    VERBATIM)
  set(${out} ${output} PARENT_SCOPE)
endfunction()
