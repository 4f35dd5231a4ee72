# The rooms of the source tree as build targets.
#
# A room is a folder of platform/, or a program's folder, built as a static
# library. What a room's files may include is what its target finds, and a
# target finds the headers of the rooms it links, no more:
#
# - A room's headers are found through its include folder,
#   build/include/<target>/, which holds a link to each header in its
#   SOURCES, spelled as in the source tree ("platform/<room>/Header.h"),
#   and which its library gives to whatever links it. A file whose target
#   links no room of that name finds none of its headers.
# - Its INTERNAL headers and its system sources' headers (platform/linux/)
#   are found through the room's private include folder,
#   build/include/private/<room>/, which only the room's own targets get.
#
# The few rules a target can't hold (a quoted include is spelled from the
# source root; only the system folder speaks to the display server and the
# session bus; a program asks platform/ for what the system does) are the
# table in cmake/IncludeRules.cmake, which the test platform_include_rules
# holds every file of the rooms to.

set(KELO_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)
set(KELO_INCLUDE_RULES ${CMAKE_CURRENT_LIST_DIR}/IncludeRules.cmake)
# Made anew by each configuration, so that a header removed from a room's
# lists, or moved between them, leaves no link behind.
file(REMOVE_RECURSE ${KELO_INCLUDE_ROOT})

# Links <root>/<file> to the source file <file> (a path from the source
# root) for each header among the files.
function(_kelo_link_headers root)
  file(MAKE_DIRECTORY ${root})
  foreach(file IN LISTS ARGN)
    if(file MATCHES "\\.h$" AND NOT IS_SYMLINK ${root}/${file})
      get_filename_component(folder ${root}/${file} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${file} ${root}/${file} SYMBOLIC)
    endif()
  endforeach()
endfunction()

# kelo_platform_room(<room>
#   [QT_FREE] [TARGET <name>]           default target: platform_<room>
#   SOURCES <file>...                   its sources and the headers other rooms may
#                                       include, relative to platform/<room>/
#   INTERNAL <header>...                headers only the room's own files include
#   SYSTEM_SOURCES <file>...            its files in the system folder, relative to platform/
#   LINKS <target>...                   rooms and libraries its headers need (public)
#   PRIVATE_LINKS <target>...)          what only its sources need
# One room of platform/ as a static library, linked once into each program
# that uses it. A room split in two libraries (one Qt-free, one not) names
# the second with TARGET; both share the room's private include folder.
function(kelo_platform_room room)
  cmake_parse_arguments(R "QT_FREE" "TARGET"
    "SOURCES;INTERNAL;SYSTEM_SOURCES;LINKS;PRIVATE_LINKS" ${ARGN})
  if(NOT R_TARGET)
    set(R_TARGET platform_${room})
  endif()
  list(TRANSFORM R_SOURCES PREPEND platform/${room}/ OUTPUT_VARIABLE public)
  list(TRANSFORM R_INTERNAL PREPEND platform/${room}/ OUTPUT_VARIABLE internal)
  list(TRANSFORM R_SYSTEM_SOURCES PREPEND platform/ OUTPUT_VARIABLE system)
  set(files ${public} ${internal} ${system})
  list(TRANSFORM files PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  add_library(${R_TARGET} STATIC ${sources})
  set(public_root ${KELO_INCLUDE_ROOT}/${R_TARGET})
  set(private_root ${KELO_INCLUDE_ROOT}/private/${room})
  _kelo_link_headers(${public_root} ${public})
  _kelo_link_headers(${private_root} ${internal} ${system})
  if(system)
    _kelo_link_headers(${private_root} ${KELO_SYSTEM_COMMON_HEADERS})
  endif()
  target_include_directories(${R_TARGET} PUBLIC ${public_root} PRIVATE ${private_root})
  target_link_libraries(${R_TARGET} PUBLIC ${R_LINKS} PRIVATE ${R_PRIVATE_LINKS} kelo_warnings)
  set_target_properties(${R_TARGET} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(R_QT_FREE)
    set_target_properties(${R_TARGET} PROPERTIES AUTOMOC OFF)
  endif()
  if("Qt6::Widgets" IN_LIST R_LINKS)
    kelo_use_product_headers(${R_TARGET})
  endif()
endfunction()

# kelo_program_room(<folder>): the include folder of a program's folder,
# for the program's library to give to its executable.
function(kelo_program_room folder)
  set(root ${KELO_INCLUDE_ROOT}/${folder})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
endfunction()

# Every source and header of the rooms' folders is a source of some target
# there, so that a file no list names can't lie unbuilt, or be found only
# beside the files that include it.
function(_kelo_every_file_in_a_room)
  set(listed "")
  foreach(folder platform KeloDrop KeloReady)
    get_property(targets DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(sources ${target} SOURCES)
      list(TRANSFORM sources PREPEND ${PROJECT_SOURCE_DIR}/${folder}/ REGEX "^[^/]")
      list(APPEND listed ${sources})
    endforeach()
  endforeach()
  file(GLOB_RECURSE present
    ${PROJECT_SOURCE_DIR}/platform/*.h ${PROJECT_SOURCE_DIR}/platform/*.cpp
    ${PROJECT_SOURCE_DIR}/KeloDrop/*.h ${PROJECT_SOURCE_DIR}/KeloDrop/*.cpp
    ${PROJECT_SOURCE_DIR}/KeloReady/*.h ${PROJECT_SOURCE_DIR}/KeloReady/*.cpp)
  list(REMOVE_ITEM present ${listed})
  if(present)
    list(TRANSFORM present REPLACE "^${PROJECT_SOURCE_DIR}/" "")
    string(REPLACE ";" "\n  " unlisted "${present}")
    message(FATAL_ERROR "These files are no target's source (add each to its room's list):\n  ${unlisted}")
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _kelo_every_file_in_a_room)
