# One object library per layer, so each layer sees only the third-party headers it is
# allowed to use; the static library `morselmaw` bundles them all.
find_package(Threads REQUIRED)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(EXPAT REQUIRED)
find_package(CURL REQUIRED)

function(morselmaw_layer name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${MORSELMAW_ROOT}/src/${dir}/*.cpp)
  if(NOT srcs)
    # A layer that has no code yet still carries its place in the dependency chain.
    add_library(morselmaw_${name} INTERFACE)
    target_include_directories(morselmaw_${name} INTERFACE $<BUILD_INTERFACE:${MORSELMAW_ROOT}/src>)
    target_link_libraries(morselmaw_${name} INTERFACE morselmaw_options)
    return()
  endif()
  add_library(morselmaw_${name} OBJECT ${srcs})
  target_include_directories(morselmaw_${name} PUBLIC $<BUILD_INTERFACE:${MORSELMAW_ROOT}/src>)
  target_link_libraries(morselmaw_${name} PUBLIC morselmaw_options)
  set_target_properties(morselmaw_${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# Links a layer to what it builds on, whether the layer has code yet or not.
function(morselmaw_layer_uses name)
  get_target_property(kind morselmaw_${name} TYPE)
  if(kind STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(morselmaw_${name} INTERFACE ${ARGN})
  else()
    target_link_libraries(morselmaw_${name} PUBLIC ${ARGN})
  endif()
endfunction()

morselmaw_layer(engine engine)
target_link_libraries(morselmaw_engine PUBLIC Threads::Threads PRIVATE PNG::PNG JPEG::JPEG EXPAT::EXPAT)
morselmaw_layer(headless platform/headless)
morselmaw_layer_uses(headless morselmaw_engine)
morselmaw_layer(utils utils)
morselmaw_layer_uses(utils morselmaw_engine)
morselmaw_layer(ui ui)
morselmaw_layer_uses(ui morselmaw_utils)
morselmaw_layer(game game)
morselmaw_layer_uses(game morselmaw_ui)
morselmaw_layer(app app)
morselmaw_layer_uses(app morselmaw_game morselmaw_headless)

set(MORSELMAW_LAYERS engine headless utils ui game app)
if(MORSELMAW_DESKTOP)
  include(${MORSELMAW_ROOT}/src/platform/desktop/Desktop.cmake OPTIONAL RESULT_VARIABLE desktop_found)
  if(desktop_found)
    list(APPEND MORSELMAW_LAYERS desktop)
  endif()
endif()

# The network on libcurl, outside the archive: a program links it and calls
# eng::useCurlNetwork() to reach the server; the simulator links none and stays offline.
morselmaw_layer(curl platform/curl)
morselmaw_layer_uses(curl morselmaw_engine)
# Its users see none of libcurl's headers, only its library at the link.
target_link_libraries(morselmaw_curl PRIVATE CURL::libcurl INTERFACE $<LINK_ONLY:CURL::libcurl>)

# The library an Android host loads, built as a shared library for a Java virtual machine
# (and the host's Java classes); not part of the static archive.
if(MORSELMAW_JVM)
  include(${MORSELMAW_ROOT}/src/platform/android/Android.cmake)
endif()

add_library(morselmaw STATIC)
foreach(layer IN LISTS MORSELMAW_LAYERS)
  target_link_libraries(morselmaw PUBLIC morselmaw_${layer})
endforeach()
# The libraries behind the engine layer are private to it but must reach whoever links
# the archive.
target_link_libraries(morselmaw PUBLIC PNG::PNG JPEG::JPEG EXPAT::EXPAT Threads::Threads)
target_compile_definitions(morselmaw PUBLIC MORSELMAW_ASSET_DIR="${CMAKE_BINARY_DIR}/assets"
  MORSELMAW_DATA_DIR="${MORSELMAW_ROOT}/data")
