# The rooms of the source tree as build targets.
#
# A room is a folder whose files may include only the headers of the rooms
# docs/architecture.md lets it use. The build keeps that in two ways:
#
# 1. Include paths. A room's folder is reachable only through its own
#    include root, build/include/<room>/, which its library gives to what
#    links it. A file whose target does not link a room finds none of that
#    room's headers.
# 2. The include check. Before any file of a target is compiled, every
#    `#include` of the target's own files is held against the target's
#    rule, and one that breaks it stops the build with a message naming the
#    rule. It sees what include paths alone cannot: a room's internal
#    headers, the system folder's headers of another room, a single header
#    of a room of which only a few may be used, a path that climbs out with
#    "..", and Qt or the display system where they have no place.
#
# The system folder (platform/linux/) is no room of its own: each of its
# files is a private source of the room whose header it implements, and is
# checked by that room's rule.

set(KELO_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)
set(KELO_ROOM_CHECK ${CMAKE_CURRENT_LIST_DIR}/CheckRoomIncludes.cmake)

# Makes build/include/<name>/<path> lead to the source folder <path>, so
# that "<path>/Header.h" is found through that include root only.
function(_kelo_include_root name path)
  set(root ${KELO_INCLUDE_ROOT}/${name})
  get_filename_component(parent ${root}/${path} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${root}/${path})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${path} ${root}/${path} SYMBOLIC)
  endif()
endfunction()

# kelo_room_rule(TARGET
#   ROOM <name>                      the room the target's files are in
#   FILES <file>...                  its files (sources and headers), relative to the source root
#   MAY_INCLUDE <room or header>...  other rooms (`platform/drawing`) or single headers
#                                    (`platform/drawing/Colors.h`) it may include
#   [INTERNAL <header>...]           headers of this room that no other room may include
#   [QT_FREE]                        no Qt header
#   [NO_SYSTEM])                     no header of the system (POSIX, X11, ...), only
#                                    the C++ library's, Qt's and platform/'s
# Registers the include check of TARGET; it runs before TARGET compiles.
function(kelo_room_rule target)
  cmake_parse_arguments(R "QT_FREE;NO_SYSTEM" "ROOM" "FILES;MAY_INCLUDE;INTERNAL" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY KELO_INTERNAL_HEADERS ${R_INTERNAL})
  set_target_properties(${target} PROPERTIES
    KELO_ROOM ${R_ROOM}
    KELO_ROOM_FILES "${R_FILES}"
    KELO_ROOM_MAY_INCLUDE "${R_MAY_INCLUDE}"
    KELO_ROOM_QT_FREE ${R_QT_FREE}
    KELO_ROOM_NO_SYSTEM ${R_NO_SYSTEM})
  set_property(GLOBAL APPEND PROPERTY KELO_ROOM_FILES ${R_FILES})
  set(rules ${CMAKE_BINARY_DIR}/room-rules/${target}.cmake)
  set(stamp ${CMAKE_BINARY_DIR}/room-rules/${target}.checked)
  list(TRANSFORM R_FILES PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DRULES=${rules} -DSTAMP=${stamp} -P ${KELO_ROOM_CHECK}
    DEPENDS ${sources} ${rules} ${KELO_ROOM_CHECK}
    COMMENT "Checking the includes of ${target} (room ${R_ROOM})"
    VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
  # The rules name every room's internal headers: written once all rooms
  # are known.
  cmake_language(EVAL CODE "
    cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL _kelo_write_room_rule [[${target}]] [[${rules}]])")
endfunction()

function(_kelo_write_room_rule target rules)
  get_target_property(room ${target} KELO_ROOM)
  get_target_property(files ${target} KELO_ROOM_FILES)
  get_target_property(may_include ${target} KELO_ROOM_MAY_INCLUDE)
  get_target_property(qt_free ${target} KELO_ROOM_QT_FREE)
  get_target_property(no_system ${target} KELO_ROOM_NO_SYSTEM)
  get_property(internal GLOBAL PROPERTY KELO_INTERNAL_HEADERS)
  set(content "# Written by cmake/Rooms.cmake: the include rule of ${target}.\n")
  string(APPEND content "set(TARGET [[${target}]])\nset(ROOM [[${room}]])\nset(SOURCE_ROOT [[${PROJECT_SOURCE_DIR}]])\n")
  string(APPEND content "set(OWN_FILES [[${files}]])\n")
  string(APPEND content "set(MAY_INCLUDE [[${may_include}]])\nset(INTERNAL [[${internal}]])\n")
  string(APPEND content "set(QT_FREE [[${qt_free}]])\nset(NO_SYSTEM [[${no_system}]])\n")
  string(APPEND content "set(SYSTEM_FOLDER [[${KELO_SYSTEM_FOLDER}]])\nset(SYSTEM_COMMON [[${KELO_SYSTEM_COMMON_HEADERS}]])\n")
  file(CONFIGURE OUTPUT ${rules} CONTENT "${content}")
endfunction()

# kelo_platform_room(<room>
#   [QT_FREE] [TARGET <name>]           default target: platform_<room>
#   SOURCES <file>...                   the room's own files, relative to platform/<room>/
#   SYSTEM_SOURCES <file>...            its files in the system folder, relative to platform/
#   MAY_INCLUDE ...  INTERNAL ...       as kelo_room_rule
#   LINKS <target>...                   rooms and libraries its headers need (public)
#   PRIVATE_LINKS <target>...)          what only its sources need
# One room of platform/ as a static library, linked once into each program
# that uses it. A room split in two libraries (one Qt-free, one not) names
# the second with TARGET.
function(kelo_platform_room room)
  cmake_parse_arguments(R "QT_FREE" "TARGET"
    "SOURCES;SYSTEM_SOURCES;MAY_INCLUDE;INTERNAL;LINKS;PRIVATE_LINKS" ${ARGN})
  if(NOT R_TARGET)
    set(R_TARGET platform_${room})
  endif()
  list(TRANSFORM R_SOURCES PREPEND platform/${room}/ OUTPUT_VARIABLE own)
  list(TRANSFORM R_SYSTEM_SOURCES PREPEND platform/ OUTPUT_VARIABLE system)
  set(files ${own} ${system})
  list(TRANSFORM files PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  add_library(${R_TARGET} STATIC ${sources})
  _kelo_include_root(${room} platform/${room})
  target_include_directories(${R_TARGET} PUBLIC ${KELO_INCLUDE_ROOT}/${room})
  if(R_SYSTEM_SOURCES)
    _kelo_include_root(system platform/${KELO_SYSTEM_FOLDER})
    target_include_directories(${R_TARGET} PRIVATE ${KELO_INCLUDE_ROOT}/system)
  endif()
  target_link_libraries(${R_TARGET} PUBLIC ${R_LINKS} PRIVATE ${R_PRIVATE_LINKS} kelo_warnings)
  set_target_properties(${R_TARGET} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(R_QT_FREE)
    set_target_properties(${R_TARGET} PROPERTIES AUTOMOC OFF)
    set(qt_free QT_FREE)
  else()
    set(qt_free "")
  endif()
  if("Qt6::Widgets" IN_LIST R_LINKS)
    kelo_use_product_headers(${R_TARGET})
  endif()
  kelo_room_rule(${R_TARGET} ROOM platform/${room} FILES ${files}
    MAY_INCLUDE ${R_MAY_INCLUDE} INTERNAL ${R_INTERNAL} ${qt_free})
endfunction()

# kelo_program_room(<folder>): the include root of a program's folder.
function(kelo_program_room folder)
  _kelo_include_root(${folder} ${folder})
endfunction()

# Every source and header of the rooms' folders belongs to a target, so
# that each is checked with a rule (and a new file can't slip past it).
function(_kelo_every_file_in_a_room)
  get_property(listed GLOBAL PROPERTY KELO_ROOM_FILES)
  file(GLOB_RECURSE present RELATIVE ${PROJECT_SOURCE_DIR}
    ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/platform/*.cpp
    ${PROJECT_SOURCE_DIR}/KeloDrop/*.h ${PROJECT_SOURCE_DIR}/KeloDrop/*.cpp
    ${PROJECT_SOURCE_DIR}/KeloReady/*.h ${PROJECT_SOURCE_DIR}/KeloReady/*.cpp)
  list(REMOVE_ITEM present ${listed})
  if(present)
    string(REPLACE ";" "\n  " unlisted "${present}")
    message(FATAL_ERROR "These files belong to no target's include rule (cmake/Rooms.cmake):\n  ${unlisted}")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _kelo_every_file_in_a_room)
