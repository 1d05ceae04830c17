# The interpreter entry (engine::RunInterpreter) over the static GhostPCL
# library that third_party/ghostpcl/build.sh builds into GHOSTPCL_ROOT. Kept
# apart from pixmora_engine, which stays free of GhostPCL: programs link both
# and hand RunInterpreter to the pipeline.
if(NOT GHOSTPCL_ROOT OR NOT EXISTS "${GHOSTPCL_ROOT}/lib/libgpcl6.a")
  message(FATAL_ERROR "GHOSTPCL_ROOT must name the prefix printed by "
                      "third_party/ghostpcl/build.sh (tools/build.sh passes it)")
endif()

find_package(Threads REQUIRED)
file(STRINGS "${GHOSTPCL_ROOT}/lib/ghostpcl-libs.txt" _ghostpcl_system_libs)
add_library(ghostpcl_gpcl6 STATIC IMPORTED)
set_target_properties(ghostpcl_gpcl6 PROPERTIES IMPORTED_LOCATION "${GHOSTPCL_ROOT}/lib/libgpcl6.a")
target_link_libraries(ghostpcl_gpcl6 INTERFACE ${_ghostpcl_system_libs} Threads::Threads)

add_library(pixmora_interpreter STATIC
  ${CMAKE_CURRENT_LIST_DIR}/src/interpreter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/gpcl_top.c
  ${CMAKE_CURRENT_LIST_DIR}/src/input_reader.c
)
target_include_directories(pixmora_interpreter PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
target_include_directories(pixmora_interpreter SYSTEM PRIVATE "${GHOSTPCL_ROOT}/include/ghostpcl")
target_compile_definitions(pixmora_interpreter PRIVATE HAVE_STDINT_H=1 HAVE_INTTYPES_H=1)
target_link_libraries(pixmora_interpreter PUBLIC pixmora_platform ghostpcl_gpcl6)

# The resident PCL fonts go beside the programs, in the build tree and when installed
# (in the installation folder of the programs, beside them).
file(COPY "${GHOSTPCL_ROOT}/fonts/" DESTINATION "${PIXMORA_BIN_DIR}/fonts")
install(DIRECTORY "${GHOSTPCL_ROOT}/fonts/" DESTINATION "${PIXMORA_INSTALL_DIR}/fonts")
# The plain GhostPCL program of the same build, for benchmarks.
set(GHOSTPCL_GPCL6 "${GHOSTPCL_ROOT}/bin/gpcl6" CACHE INTERNAL "")
