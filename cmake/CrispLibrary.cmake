# Each layer of cmake/Layers.cmake is one static library that links the layer below it.
# A library's include path is a folder of symbolic links made at configure time, one link
# per folder it may see, so an include that breaks the layering cannot compile; the
# include check (cmake/CheckIncludes.cmake), which every library waits for, names the rule
# before the compiler gets there.
include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)

set(CRISP_VIEWS ${CMAKE_BINARY_DIR}/views)

# crisp_view(<name> <folders of src/...>): the include folder of links for <name>.
function(crisp_view name)
  set(dir ${CRISP_VIEWS}/${name})
  file(REMOVE_RECURSE ${dir})
  foreach(folder IN LISTS ARGN)
    get_filename_component(parent ${dir}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${dir}/${folder} SYMBOLIC)
  endforeach()
endfunction()

# crisp_layer_folders(<out> <layer>): the folders of <layer> and of every layer below it.
function(crisp_layer_folders out layer)
  set(folders "")
  foreach(l IN LISTS CRISP_LAYERS)
    list(APPEND folders ${CRISP_LAYER_${l}})
    if(l STREQUAL layer)
      break()
    endif()
  endforeach()
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# crisp_sources(<out> <folders...>): the .cpp files under these folders of src/.
function(crisp_sources out)
  set(found "")
  foreach(folder IN LISTS ARGN)
    file(GLOB_RECURSE more CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

add_custom_target(crisp_include_rules
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/CheckIncludes.cmake
  COMMENT "Checking the layering of includes")

# crisp_layer_library(<layer> [BELOW <target>]): the library crisp_<layer>.
function(crisp_layer_library layer)
  cmake_parse_arguments(ARG "" "BELOW" "" ${ARGN})
  set(target crisp_${layer})
  crisp_sources(sources ${CRISP_LAYER_${layer}})
  if(NOT sources)
    # A layer that has no sources yet still makes a library, so the chain holds.
    set(sources ${CMAKE_BINARY_DIR}/generated/${target}_empty.cpp)
    file(WRITE ${sources} "// ${target} has no sources yet\n")
  endif()
  add_library(${target} STATIC ${sources})
  crisp_layer_folders(folders ${layer})
  crisp_view(${target} ${folders})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${CRISP_VIEWS}/${target}>)
  add_dependencies(${target} crisp_include_rules)
  if(ARG_BELOW)
    target_link_libraries(${target} PUBLIC ${ARG_BELOW})
  endif()
endfunction()
