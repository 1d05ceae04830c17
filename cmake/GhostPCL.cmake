# GhostPCL: the static interpreter library, its headers and the system
# libraries it links, the plain gpcl6 program of the same build and the
# resident PCL fonts, all from one prefix made by third_party/ghostpcl/build.sh.
#
# GHOSTPCL_ROOT (cache) names a ready prefix. Left empty, the configure step
# runs build.sh, which returns at once when its cache outside the build tree
# holds a build of the same inputs and builds one otherwise. Editing the script,
# the font generator or a patch (adding or removing one included) reruns the
# configure, and so the GhostPCL build.
#
# Defines:
#   GhostPCL::gpcl6      imported static library: include folders, compile
#                        definitions and system libraries come with it
#   GHOSTPCL_ROOT        the prefix in use (a normal variable when built here)
#   GHOSTPCL_GPCL6       the plain gpcl6 program (also in the cache, for scripts)
#   GHOSTPCL_FONTS_DIR   the resident fonts
#   GHOSTPCL_FONT_TABLE  the interpreter's font table source the fonts were made for

set(GHOSTPCL_ROOT "" CACHE PATH
    "Prefix of a GhostPCL build made by third_party/ghostpcl/build.sh (empty: build it at configure time)")

set(_ghostpcl_dir ${PROJECT_SOURCE_DIR}/third_party/ghostpcl)

# Says why PREFIX is not a complete prefix of the current layout, or nothing.
function(_ghostpcl_check_prefix prefix out_var)
  set(_problem "")
  foreach(_file .complete lib/libgpcl6.a lib/ghostpcl-libs.txt bin/gpcl6 fonts
                include/ghostpcl/base/std.h include/ghostpcl/pcl/pl/plmain.h
                include/ghostpcl/obj/arch.h)
    if(NOT EXISTS "${prefix}/${_file}")
      set(_problem "${prefix}/${_file} is missing")
      break()
    endif()
  endforeach()
  set(${out_var} "${_problem}" PARENT_SCOPE)
endfunction()

if(GHOSTPCL_ROOT)
  _ghostpcl_check_prefix("${GHOSTPCL_ROOT}" _ghostpcl_problem)
  if(_ghostpcl_problem)
    message(FATAL_ERROR "GHOSTPCL_ROOT=${GHOSTPCL_ROOT} is not a GhostPCL prefix of this "
                        "tree's build script (${_ghostpcl_problem}). Name the prefix that "
                        "third_party/ghostpcl/build.sh prints, or leave GHOSTPCL_ROOT empty "
                        "(-DGHOSTPCL_ROOT=) to build it at configure time.")
  endif()
else()
  file(GLOB _ghostpcl_patches CONFIGURE_DEPENDS ${_ghostpcl_dir}/patches/*.patch)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${_ghostpcl_dir}/build.sh ${_ghostpcl_dir}/make_fonts.py ${_ghostpcl_patches})
  message(STATUS "GhostPCL: running third_party/ghostpcl/build.sh")
  # GhostPCL is built with the project's C compiler; its logs go to the console.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env CC=${CMAKE_C_COMPILER} ${_ghostpcl_dir}/build.sh
    OUTPUT_VARIABLE _ghostpcl_out
    RESULT_VARIABLE _ghostpcl_result)
  if(NOT _ghostpcl_result EQUAL 0)
    message(FATAL_ERROR "third_party/ghostpcl/build.sh failed (${_ghostpcl_result})")
  endif()
  string(STRIP "${_ghostpcl_out}" _ghostpcl_out)
  string(REGEX REPLACE "^.*\n" "" _ghostpcl_prefix "${_ghostpcl_out}")
  _ghostpcl_check_prefix("${_ghostpcl_prefix}" _ghostpcl_problem)
  if(_ghostpcl_problem)
    message(FATAL_ERROR "third_party/ghostpcl/build.sh left no usable prefix (${_ghostpcl_problem})")
  endif()
  # A normal variable: the cache entry stays empty, so the next configure asks
  # the script again.
  set(GHOSTPCL_ROOT "${_ghostpcl_prefix}")
endif()
message(STATUS "GhostPCL: ${GHOSTPCL_ROOT}")

set(GHOSTPCL_GPCL6 "${GHOSTPCL_ROOT}/bin/gpcl6" CACHE INTERNAL "The plain gpcl6 program")
set(GHOSTPCL_FONTS_DIR "${GHOSTPCL_ROOT}/fonts")
set(GHOSTPCL_FONT_TABLE "${GHOSTPCL_ROOT}/share/plftable.c")

find_package(Threads REQUIRED)
file(STRINGS "${GHOSTPCL_ROOT}/lib/ghostpcl-libs.txt" _ghostpcl_system_libs)
add_library(GhostPCL::gpcl6 STATIC IMPORTED)
set_target_properties(GhostPCL::gpcl6 PROPERTIES
  IMPORTED_LOCATION "${GHOSTPCL_ROOT}/lib/libgpcl6.a"
  # The generated headers of obj/ come first, as in GhostPCL's own build.
  INTERFACE_INCLUDE_DIRECTORIES
    "${GHOSTPCL_ROOT}/include/ghostpcl/obj;${GHOSTPCL_ROOT}/include/ghostpcl/pcl/pl;${GHOSTPCL_ROOT}/include/ghostpcl/base"
  INTERFACE_COMPILE_DEFINITIONS "HAVE_STDINT_H=1;HAVE_INTTYPES_H=1")
target_link_libraries(GhostPCL::gpcl6 INTERFACE ${_ghostpcl_system_libs} Threads::Threads)
