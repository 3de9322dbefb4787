add_library(morselmaw_options INTERFACE)
target_compile_options(morselmaw_options INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra>)
if(MORSELMAW_SANITIZE)
  target_compile_options(morselmaw_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(morselmaw_options INTERFACE -fsanitize=address,undefined)
endif()
