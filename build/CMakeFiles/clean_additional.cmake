# Additional clean files
cmake_minimum_required(VERSION 3.16)

if("${CONFIG}" STREQUAL "" OR "${CONFIG}" STREQUAL "RelWithDebInfo")
  file(REMOVE_RECURSE
  "KeloDrop/CMakeFiles/KeloDrop_autogen.dir/AutogenUsed.txt"
  "KeloDrop/CMakeFiles/KeloDrop_autogen.dir/ParseCache.txt"
  "KeloDrop/CMakeFiles/kelodrop_autogen.dir/AutogenUsed.txt"
  "KeloDrop/CMakeFiles/kelodrop_autogen.dir/ParseCache.txt"
  "KeloDrop/KeloDrop_autogen"
  "KeloDrop/kelodrop_autogen"
  "platform/CMakeFiles/platform_autogen.dir/AutogenUsed.txt"
  "platform/CMakeFiles/platform_autogen.dir/ParseCache.txt"
  "platform/platform_autogen"
  )
endif()
