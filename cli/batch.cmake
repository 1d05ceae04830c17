# Input collection, the batch run, the morapixcli program and its help page.
add_library(pixmora_cli_batch STATIC
  src/inputs.cpp
  src/batch.cpp
)
target_include_directories(pixmora_cli_batch PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/include)
target_link_libraries(pixmora_cli_batch PUBLIC pixmora_cli_options pixmora_engine pixmora_platform)

# help.html beside the programs: the page's template with the command-line help text.
add_executable(help_page src/help_page.cpp)
target_link_libraries(help_page PRIVATE pixmora_cli_options)
set_target_properties(help_page PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
add_custom_command(OUTPUT ${PIXMORA_BIN_DIR}/help.html
  COMMAND help_page ${CMAKE_CURRENT_SOURCE_DIR}/help/help.html.in ${PIXMORA_BIN_DIR}/help.html
  DEPENDS help_page ${CMAKE_CURRENT_SOURCE_DIR}/help/help.html.in
  COMMENT "Writing help.html")
add_custom_target(pixmora_help_page ALL DEPENDS ${PIXMORA_BIN_DIR}/help.html)
install(FILES ${PIXMORA_BIN_DIR}/help.html DESTINATION ${PIXMORA_INSTALL_DIR})

if(TARGET pixmora_encoder_binding AND TARGET pixmora_interpreter)
  add_executable(morapixcli src/main.cpp)
  target_link_libraries(morapixcli PRIVATE pixmora_cli_batch pixmora_encoder_binding pixmora_interpreter)
  pixmora_install_program(morapixcli)
endif()
