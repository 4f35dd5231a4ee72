# kelo_use_product_headers(TARGET...)
# The Qt headers most files of platform/ and the programs include
# (ProductHeaders.h), precompiled once and reused by every Qt Widgets
# target of theirs. Reuse needs the same flags that change code (position
# independence among them), so every user is position-independent, as the
# rooms are anyway. The Qt-free targets never use it: they have no Qt
# include path at all.
add_library(kelo_product_headers STATIC ${CMAKE_CURRENT_LIST_DIR}/ProductHeaders.cpp)
target_link_libraries(kelo_product_headers PRIVATE Qt6::Widgets kelo_warnings)
target_precompile_headers(kelo_product_headers PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ProductHeaders.h)
set_target_properties(kelo_product_headers PROPERTIES AUTOMOC OFF POSITION_INDEPENDENT_CODE ON)

function(kelo_use_product_headers)
  foreach(target IN LISTS ARGN)
    target_precompile_headers(${target} REUSE_FROM kelo_product_headers)
    set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endforeach()
endfunction()
