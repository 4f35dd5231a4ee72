# cmake -DSOURCE_ROOT=<dir> [-DFILE=<file> -DAS=<path>] -P IncludeRules.cmake
#
# The include rules a room's target can't hold. Which rooms' headers a file
# finds is its target's links (cmake/Rooms.cmake); but the compiler also
# finds a quoted header beside the including file, and the system's headers
# (X11, xcb, D-Bus, POSIX) from everywhere. Every #include of the rooms'
# files (platform/, KeloDrop/, KeloReady/) is held to this table, and each
# one that breaks a rule is told on one line. FILE, when given, is checked
# in place of the tree, as if it lay at AS (a path from the source root).
cmake_minimum_required(VERSION 3.25)

# Each rule: the files it holds (a regular expression on the path from the
# source root; a leading ! for the files it doesn't match), the includes it
# refuses (one on the include as written, <...> or "..."), and why.
set(rules
  "^"
  "^\"([^/]+\\.h|\\..*|.*/\\.\\./.*)\"$"
  "a quoted header is named from the source root (\"platform/<room>/Header.h\"), never beside the file or with .."

  "!^platform/linux/"
  "^<(xcb|X11|wayland|dbus|qpa|QtDBus|QDBus|private)[/A-Za-z]"
  "only platform/linux/ speaks to the display server and the session bus"

  "^(KeloDrop|KeloReady)/"
  "^<.*(\\.h|/.*)>$"
  "a program asks platform/ for what the system does, never the system itself"
)

if(NOT SOURCE_ROOT)
  message(FATAL_ERROR "IncludeRules.cmake: give -DSOURCE_ROOT=<the source root>")
endif()
if(FILE)
  set(files "${FILE}")
else()
  file(GLOB_RECURSE files RELATIVE "${SOURCE_ROOT}"
    "${SOURCE_ROOT}/platform/*.h" "${SOURCE_ROOT}/platform/*.cpp"
    "${SOURCE_ROOT}/KeloDrop/*.h" "${SOURCE_ROOT}/KeloDrop/*.cpp"
    "${SOURCE_ROOT}/KeloReady/*.h" "${SOURCE_ROOT}/KeloReady/*.cpp")
  list(SORT files)
endif()

set(problems "")
foreach(file IN LISTS files)
  if(FILE)
    set(shown "${AS}")
    set(read "${FILE}")
  else()
    set(shown "${file}")
    set(read "${SOURCE_ROOT}/${file}")
  endif()
  file(STRINGS "${read}" lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"][^>\"]+[>\"])")
      continue()
    endif()
    set(include "${CMAKE_MATCH_1}")
    set(rest ${rules})
    while(rest)
      list(POP_FRONT rest where refused why)
      set(holds OFF)
      if(where MATCHES "^!(.*)")
        if(NOT shown MATCHES "${CMAKE_MATCH_1}")
          set(holds ON)
        endif()
      elseif(shown MATCHES "${where}")
        set(holds ON)
      endif()
      if(holds AND include MATCHES "${refused}")
        string(APPEND problems "  ${shown}:${number}: #include ${include}: ${why}\n")
      endif()
    endwhile()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Include rules broken (cmake/IncludeRules.cmake; docs/architecture.md, \"Rooms\"):\n${problems}")
endif()
