# The library as an Android host loads it: the whole game plus the JNI side, built as a
# shared library ("libmorselmaw.so") for a Java virtual machine, and the Java host classes
# compiled into a jar. On this machine it runs on Debian's JDK, which the tests use to call
# the host's Java methods and be called back by them; an NDK build links the same sources.
find_package(Java 17 REQUIRED COMPONENTS Development)
include(UseJava)
# The JNI headers and the JVM of the JDK whose compiler was found (Debian's JDK has no
# default-java link unless another package makes one).
if(NOT DEFINED ENV{JAVA_HOME} AND NOT JAVA_HOME)
  get_filename_component(morselmaw_javac "${Java_JAVAC_EXECUTABLE}" REALPATH)
  get_filename_component(morselmaw_jdk "${morselmaw_javac}" DIRECTORY)
  get_filename_component(morselmaw_jdk "${morselmaw_jdk}" DIRECTORY)
  set(JAVA_HOME "${morselmaw_jdk}")
endif()
find_package(JNI REQUIRED COMPONENTS JVM)

morselmaw_layer(android platform/android)
morselmaw_layer_uses(android morselmaw_app morselmaw_curl)
target_link_libraries(morselmaw_android PUBLIC JNI::JNI)

set(MORSELMAW_ANDROID_DIR ${CMAKE_BINARY_DIR}/android)
add_library(morselmaw_jni SHARED)
foreach(layer engine headless utils ui game app android curl)
  target_link_libraries(morselmaw_jni PUBLIC morselmaw_${layer})
endforeach()
target_link_libraries(morselmaw_jni PUBLIC PNG::PNG JPEG::JPEG EXPAT::EXPAT Threads::Threads)
set_target_properties(morselmaw_jni PROPERTIES OUTPUT_NAME morselmaw
  LIBRARY_OUTPUT_DIRECTORY ${MORSELMAW_ANDROID_DIR})

file(GLOB_RECURSE morselmaw_java_srcs CONFIGURE_DEPENDS ${MORSELMAW_ROOT}/src/platform/android/java/*.java)
add_jar(morselmaw_host_jar SOURCES ${morselmaw_java_srcs} OUTPUT_NAME morselmaw-host
  OUTPUT_DIR ${MORSELMAW_ANDROID_DIR})
