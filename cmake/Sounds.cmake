# The game's music and effects: crisp-sounds synthesises them from its own note data into
# WAV files in the build's asset folder, the same bytes on every machine. The desktop
# backend finds them there (or in $CRISP_SOUNDS); nothing else reads them.
set(CRISP_SOUND_DIR ${PROJECT_BINARY_DIR}/assets/audio)
set(CRISP_SOUND_STAMP ${CRISP_SOUND_DIR}/.made)
add_custom_command(OUTPUT ${CRISP_SOUND_STAMP}
  COMMAND crisp-sounds ${CRISP_SOUND_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${CRISP_SOUND_STAMP}
  DEPENDS crisp-sounds
  COMMENT "Synthesising the game's sounds")
add_custom_target(crisp_sounds ALL DEPENDS ${CRISP_SOUND_STAMP})
if(TARGET crisp_desktop)
  add_dependencies(crisp_desktop crisp_sounds)
  target_compile_definitions(crisp_desktop PRIVATE CRISP_SOUND_DIR="${CRISP_SOUND_DIR}")
endif()
