# The desktop backend: SDL2 window and input, OpenGL ES 2 drawing, OpenAL sound with WAV
# and Ogg Vorbis decoding. Included by cmake/Layers.cmake. The third-party headers are
# visible to this layer only; whoever links the `morselmaw` archive gets the libraries.
find_package(SDL2 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(MORSELMAW_GL REQUIRED IMPORTED_TARGET glesv2 egl)
pkg_check_modules(MORSELMAW_AL REQUIRED IMPORTED_TARGET openal)
pkg_check_modules(MORSELMAW_VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbisenc vorbis ogg)

morselmaw_layer(desktop platform/desktop)
morselmaw_layer_uses(desktop morselmaw_engine)
get_target_property(desktop_kind morselmaw_desktop TYPE)
if(NOT desktop_kind STREQUAL "INTERFACE_LIBRARY")
  target_link_libraries(morselmaw_desktop PRIVATE SDL2::SDL2 PkgConfig::MORSELMAW_GL
    PkgConfig::MORSELMAW_AL PkgConfig::MORSELMAW_VORBIS)
endif()
