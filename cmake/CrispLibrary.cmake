# Each top-level folder of src/ is one library that sees only the folders it may include.
# A library's include path is a folder of symbolic links made at configure time, one link
# per folder it may use, so an include that breaks the layering fails to compile.
# Includes of SDL, GL, AL, Bullet or OS headers from game code are caught by
# cmake/CheckIncludes.cmake, which every game library waits for.

set(CRISP_VIEWS ${CMAKE_BINARY_DIR}/views)

function(crisp_view name)
  set(dir ${CRISP_VIEWS}/${name})
  file(MAKE_DIRECTORY ${dir})
  foreach(folder IN LISTS ARGN)
    if(NOT EXISTS ${dir}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${dir}/${folder} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# crisp_library(<target> FOLDER <src folder> SEES <folders...> SOURCES <files...>)
function(crisp_library target)
  cmake_parse_arguments(ARG "" "FOLDER" "SEES;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    # A folder that has no sources yet still makes a library, so the layering holds.
    set(empty ${CMAKE_BINARY_DIR}/generated/${target}_empty.cpp)
    file(WRITE ${empty} "// ${target} has no sources yet\n")
    set(ARG_SOURCES ${empty})
  endif()
  add_library(${target} STATIC ${ARG_SOURCES})
  crisp_view(${target} ${ARG_FOLDER} ${ARG_SEES})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${CRISP_VIEWS}/${target}>)
endfunction()

add_custom_target(crisp_include_rules
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR}/src -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
  COMMENT "Checking the layering of includes")
