# Binding of librendix.so and the mapping of image settings onto its options.
add_library(pixmora_encoder_binding STATIC ${CMAKE_CURRENT_LIST_DIR}/src/encoder_binding.cpp)
target_include_directories(pixmora_encoder_binding PUBLIC ${CMAKE_CURRENT_LIST_DIR}/include)
target_link_libraries(pixmora_encoder_binding PUBLIC pixmora_platform)
