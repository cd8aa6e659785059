# The outside headers each folder may include. An outside header is any include that is
# not a path into src/: the standard library, glm, the libraries the platform wraps, the
# OS. Read by the include check (cmake/CheckIncludes.cmake), which refuses every outside
# include that no line of the second table allows, in the words
#   "play/presentation may not include <sqlite3.h>: SQLite belongs to state/services".
#
# First table, crisp_library(<id> <name> <headers>): what each outside library is called
# in the check's words, and the headers that are its (a regex for the whole include, as
# written between the brackets). A header belongs to the first library that claims it.
#
# Second table, crisp_allow(<id> <where> [ONLY <headers>] <why>): <where> is a folder or
# file of src/ or tests/ and holds everything under it; ONLY narrows the line to some of
# the library's headers. A test (tests/X/...) may also include what its mirror in src/
# (src/X/...) may. Each library lives in the one folder that wraps it: every other folder
# reaches it through that folder's classes.

set(CRISP_STD_HEADERS
  algorithm any array bit bitset charconv chrono codecvt compare complex concepts coroutine
  deque exception execution expected filesystem format forward_list fstream functional
  initializer_list iomanip ios iosfwd iostream istream iterator limits list locale map memory
  memory_resource new numbers numeric optional ostream print queue random ranges ratio regex
  scoped_allocator set source_location span sstream stack stdexcept streambuf string
  string_view system_error tuple type_traits typeindex typeinfo unordered_map unordered_set
  utility valarray variant vector version
  # the C library, as the standard library has it
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg
  cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype)
set(CRISP_THREAD_HEADERS thread mutex shared_mutex condition_variable future atomic stop_token semaphore latch barrier)
string(REPLACE ";" "|" std_headers "${CRISP_STD_HEADERS}")
string(REPLACE ";" "|" thread_headers "${CRISP_THREAD_HEADERS}")

set(CRISP_LIBRARIES "")
function(crisp_library id name headers)
  set(CRISP_LIBRARIES ${CRISP_LIBRARIES} ${id} PARENT_SCOPE)
  set(CRISP_LIBRARY_${id}_NAME "${name}" PARENT_SCOPE)
  set(CRISP_LIBRARY_${id}_HEADERS "^(${headers})$" PARENT_SCOPE)
  set(CRISP_LIBRARY_${id}_ALLOWED "" PARENT_SCOPE)
endfunction()

# id       name                          headers
crisp_library(std     "the C++ standard library"  "${std_headers}")
crisp_library(threads "threading"                 "${thread_headers}")
crisp_library(glm     "glm"                       "glm/.*")
crisp_library(json    "nlohmann json"             "nlohmann/.*")
crisp_library(bullet  "Bullet"                    "bt[A-Z][A-Za-z]*\\.h|Bullet[A-Za-z]*/.*|LinearMath/.*")
crisp_library(sqlite  "SQLite"                    "sqlite3\\.h|sqlite3ext\\.h")
crisp_library(httplib "cpp-httplib"               "httplib\\.h")
crisp_library(openssl "OpenSSL"                   "openssl/.*")
crisp_library(sodium  "libsodium"                 "sodium\\.h|sodium/.*")
crisp_library(beast   "Boost.Beast and Asio (the leaderboard server's, in app/)" "boost/.*")
crisp_library(utfcpp  "utfcpp"                    "utf8\\.h|utf8/.*|utf8cpp/.*")
crisp_library(abi     "the C++ ABI runtime"       "cxxabi\\.h")
crisp_library(sdl     "SDL2"                      "SDL[A-Za-z0-9_]*\\.h|SDL2/.*")
crisp_library(gl      "GL"                        "epoxy/.*|GL/.*|GLES[0-9]*/.*|KHR/.*")
crisp_library(openal  "OpenAL"                    "AL/.*|al\\.h|alc\\.h|efx[a-z-]*\\.h")
crisp_library(stb     "stb"                       "stb_[a-z_]*\\.h|stb/.*")
crisp_library(gtest   "GoogleTest"                "gtest/.*|gmock/.*")
crisp_library(emscripten "emscripten"             "emscripten\\.h|emscripten/.*")
crisp_library(os      "the OS"                    "unistd\\.h|fcntl\\.h|sys/.*|dirent\\.h|errno\\.h|signal\\.h|poll\\.h|pthread\\.h|dlfcn\\.h|link\\.h|linux/.*|netinet/.*|arpa/.*|netdb\\.h|spawn\\.h|termios\\.h|pwd\\.h|sched\\.h|semaphore\\.h|windows\\.h|winsock2?\\.h|io\\.h|direct\\.h|malloc\\.h")

set(CRISP_ALLOWANCES "")
# crisp_allow(<id> <where> [ONLY <headers>] <why>)
function(crisp_allow id where)
  if(ARGV2 STREQUAL "ONLY")
    set(only "^(${ARGV3})$")
    set(why "${ARGV4}")
  else()
    set(only "")
    set(why "${ARGV2}")
  endif()
  if(NOT DEFINED CRISP_LIBRARY_${id}_NAME)
    message(FATAL_ERROR "cmake/AllowedHeaders.cmake: crisp_allow(${id} ...) names no library")
  endif()
  if(why STREQUAL "")
    message(FATAL_ERROR "cmake/AllowedHeaders.cmake: crisp_allow(${id} ${where}) gives no reason")
  endif()
  list(LENGTH CRISP_ALLOWANCES n)
  set(CRISP_ALLOW_${n}_WHERE "${where}" PARENT_SCOPE)
  set(CRISP_ALLOW_${n}_ONLY "${only}" PARENT_SCOPE)
  set(CRISP_ALLOW_${n}_WHY "${why}" PARENT_SCOPE)
  set(allowed ${CRISP_LIBRARY_${id}_ALLOWED} ${n})
  set(CRISP_LIBRARY_${id}_ALLOWED ${allowed} PARENT_SCOPE)
  set(CRISP_ALLOWANCES ${CRISP_ALLOWANCES} ${n} PARENT_SCOPE)
endfunction()

# id      where                    why
crisp_allow(std     src              "every folder may use the C++ standard library (threads apart)")
crisp_allow(std     tests            "so may every test")
crisp_allow(glm     src              "glm is the game's maths: vectors, quaternions, matrices")
crisp_allow(glm     tests            "tests compare the game's maths")
crisp_allow(threads src/platform/services ONLY "mutex"
  "MainThread's queue takes answers posted from the online clients' threads")
crisp_allow(threads src/state/services
  "the leaderboard client asks the server on a thread of its own")
crisp_allow(threads src/platform/net ONLY "thread|mutex|condition_variable"
  "the native HTTP exchange's watch cuts a request at its deadline from a thread of its own")
crisp_allow(threads src/platform/render ONLY "mutex" "Mesh::Of's shared cache of meshes is locked")
crisp_allow(threads src/platform/files ONLY "thread|mutex|condition_variable"
  "the save file is written on a thread of its own, so that no frame waits for the disk")
crisp_allow(threads tests            "a test waits for an answer of a client's thread")
crisp_allow(json    src/platform/prefs   "the preferences file is JSON")
crisp_allow(json    src/state/skins      "the skin files are JSON, read by the catalogue")
crisp_allow(json    src/state/services   "the leaderboard server speaks JSON")
crisp_allow(bullet  src/platform/physics "the physics wraps Bullet; nothing else sees it")
crisp_allow(sqlite  src/state/services   "the embedded leaderboard keeps its scores in an SQLite file")
crisp_allow(httplib src/platform/net/NativeExchanges.cpp "the native HTTP exchanges")
crisp_allow(openssl src/platform/net/NativeExchanges.cpp
  "https through cpp-httplib: a request's own CA file, and OpenSSL's reason when a server is refused")
crisp_allow(httplib tests/state/services "the leaderboard client's tests stand servers up")
crisp_allow(sodium  src/state/services/LeaderboardClient.cpp "the leaderboard client signs its requests (HMAC-SHA256)")
crisp_allow(os      src/state/services/LeaderboardClient.cpp ONLY "sys/stat\\.h"
  "the player's identity file is made the player's alone (chmod)")
crisp_allow(utfcpp  src/platform/text    "the UTF-8 helper wraps utfcpp")
crisp_allow(abi     src/platform/object  "an empty handle's abort names the demangled type")
crisp_allow(os      src/platform/files
  "the user folders and the atomic file writes: the one place that calls the OS for files")
crisp_allow(sdl     src/backend/desktop  "the desktop window and its input")
crisp_allow(gl      src/backend/desktop  "the GL renderer")
crisp_allow(openal  src/backend/desktop  "only the desktop backend talks to the sound device")
crisp_allow(stb     src/backend/desktop  "the font atlas and the screenshots")
crisp_allow(os      src/backend/desktop ONLY "dlfcn\\.h|link\\.h|sys/resource\\.h|malloc\\.h"
  "the GL driver's libraries are kept loaded for LeakSanitizer; the frame stats read the process's use; the allocator keeps what a software renderer frees each frame")
crisp_allow(emscripten src/platform/net/BrowserExchanges.cpp
  "the web build's HTTP exchanges are the browser's fetch")
crisp_allow(emscripten src/platform/files/BrowserStorage.cpp
  "the web build's user folder is synced to the browser's storage after each write")
crisp_allow(emscripten src/backend/desktop
  "the web build's window waits for the browser's next frame and learns the page's size")
crisp_allow(gtest   tests                "the tests are GoogleTest's")
crisp_allow(os      tests ONLY "unistd\\.h|sys/wait\\.h|sys/types\\.h|signal\\.h|sys/resource\\.h|fcntl\\.h|sys/stat\\.h|dirent\\.h|errno\\.h"
  "tests fork and wait, kill a child, limit a file's size and change a file's modes")
crisp_allow(os      tests/state/progress ONLY "linux/fs\\.h|sys/ioctl\\.h"
  "the save tests make a file immutable to see a write fail")

