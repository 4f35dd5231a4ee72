KeloDrop/KeloDrop_autogen/timestamp: \
  /work/main/KeloDrop/CMakeLists.txt \
  /work/main/KeloDrop/main.cpp \
  /usr/bin/cmake
