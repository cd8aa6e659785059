# The libraries of the web build (emscripten), under the names the native build finds them
# by: scripts/web builds SDL2, Bullet, SQLite and libsodium from Debian's sources into
# CRISP_WEB_DEPS/prefix and links the header-only libraries of /usr/include into
# CRISP_WEB_DEPS/include, one link a library (the rest of /usr/include is the host's C
# library, which the web must never see). The page itself is web/.
if(NOT CRISP_WEB_DEPS)
  message(FATAL_ERROR "The web build needs CRISP_WEB_DEPS, the folder scripts/web builds the libraries into")
endif()
set(CRISP_WEB ON)
set(web_prefix ${CRISP_WEB_DEPS}/prefix)
set(web_include ${CRISP_WEB_DEPS}/include)

# crisp_web_library(<target> [INCLUDE dirs...] [LIBS files...] [OPTIONS link options...])
function(crisp_web_library target)
  cmake_parse_arguments(ARG "" "" "INCLUDE;LIBS;OPTIONS" ${ARGN})
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  if(ARG_INCLUDE)
    target_include_directories(${target} SYSTEM INTERFACE ${ARG_INCLUDE})
  endif()
  if(ARG_LIBS)
    target_link_libraries(${target} INTERFACE ${ARG_LIBS})
  endif()
  if(ARG_OPTIONS)
    target_link_options(${target} INTERFACE ${ARG_OPTIONS})
  endif()
endfunction()

crisp_web_library(glm::glm INCLUDE ${web_include})
crisp_web_library(nlohmann_json::nlohmann_json INCLUDE ${web_include})
crisp_web_library(CLI11::CLI11 INCLUDE ${web_include})
crisp_web_library(Threads::Threads)
crisp_web_library(PkgConfig::BULLET INCLUDE ${web_prefix}/include/bullet
  LIBS ${web_prefix}/lib/libBulletDynamics.a ${web_prefix}/lib/libBulletCollision.a ${web_prefix}/lib/libLinearMath.a)
crisp_web_library(SQLite::SQLite3 INCLUDE ${web_prefix}/include LIBS ${web_prefix}/lib/libsqlite3.a)
# The web has no cpp-httplib (its HTTP is the browser's fetch): the name links nothing.
crisp_web_library(PkgConfig::HTTPLIB)
crisp_web_library(PkgConfig::SODIUM INCLUDE ${web_prefix}/include LIBS ${web_prefix}/lib/libsodium.a)
crisp_web_library(PkgConfig::SDL2 INCLUDE ${web_prefix}/include/SDL2 LIBS ${web_prefix}/lib/libSDL2.a)
# GL is WebGL 2 through emscripten's GLES 3 headers, named as the desktop names its loader.
crisp_web_library(PkgConfig::EPOXY INCLUDE ${PROJECT_SOURCE_DIR}/web/include
  OPTIONS -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
# Emscripten's own OpenAL; web/include/AL has what it lacks of OpenAL Soft's extensions.
crisp_web_library(PkgConfig::OPENAL INCLUDE ${PROJECT_SOURCE_DIR}/web/include OPTIONS -lopenal)
crisp_web_library(PkgConfig::STB INCLUDE ${web_include}/stb LIBS ${web_prefix}/lib/libstb.a)

# The host's files the build reads (the fonts it embeds) are outside emscripten's root,
# where its find_file calls look.
foreach(weight Regular Bold)
  set(CRISP_FONT_${weight} /usr/share/fonts/truetype/quicksand/Quicksand-${weight}.ttf CACHE FILEPATH "" FORCE)
endforeach()

# find_package(CLI11 CONFIG) of app/common finds the target above.
set(web_packages ${CMAKE_BINARY_DIR}/web-packages)
file(WRITE ${web_packages}/CLI11Config.cmake "# CLI11::CLI11 is made by cmake/Web.cmake\n")
set(CLI11_DIR ${web_packages} CACHE PATH "" FORCE)

# What the web's C++ library lacks (web/compat/): C++20's <coroutine> under its own name and
# std::from_chars of floats.
include_directories(SYSTEM ${PROJECT_SOURCE_DIR}/web/compat)
add_compile_options("SHELL:$<$<COMPILE_LANGUAGE:CXX>:-include ${PROJECT_SOURCE_DIR}/web/compat/WebCompat.h>")
# size_t is 32 bits in WebAssembly: a limit of the native builds' 64-bit sizes is always
# above it, which the checks against it say, rightly, and harmlessly.
add_compile_options(-Wno-tautological-constant-out-of-range-compare)
# Clang 14 finds the coroutine machinery under std::experimental (web/compat/coroutine) and
# says that it will stop doing so: this compiler is the one the web build has.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)

# crisp_web_page(<target>): the game as a page's program (scripts/web puts the page around
# it). The frame loop stays the desktop's: it waits for the browser's next animation frame
# through asyncify, whose unwinding only ever passes direct calls (main, the app's Run, the
# window's Swap and SDL's delays), so indirect calls are left alone. The resource folder is
# crisp.data, which the page loads beside the program (its music as MP3, made back into WAV
# files by the page before the game starts); the user folder is the browser's storage
# (IDBFS), which the page mounts and syncs. HTTP is the browser's fetch (platform/net).
set(CRISP_WEB_ASSETS "" CACHE PATH "The resource folder the web build packs into crisp.data (scripts/web makes it)")
function(crisp_web_page target)
  target_link_options(${target} PRIVATE
    -sASYNCIFY -sASYNCIFY_IGNORE_INDIRECT=1 -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sENVIRONMENT=web -sEXIT_RUNTIME=0 -sFORCE_FILESYSTEM=1 -lidbfs.js -sFETCH=1
    "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain','addRunDependency','removeRunDependency']"
    --js-library ${PROJECT_SOURCE_DIR}/web/library_crisp.js --preload-file ${CRISP_WEB_ASSETS}@/assets)
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
endfunction()
