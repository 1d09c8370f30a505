# pallomar_layer(library USES library... [PRIVATE library...]): the folder's .cpp files as
# one static library, linked with just the layers it uses (the arrows of
# docs/architecture.md), and its link check.
# pallomar_link_check(library): a program that links the library whole against only
# what it declares, so a call into a layer it does not name fails the build even when
# no program makes that call.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/link_check_main.cpp
     CONTENT "int main() { return 0; }\n")

# The archive is named to the linker directly, not through the WHOLE_ARCHIVE link
# feature, because game and ui still use each other (see game/CMakeLists.txt) and the
# feature refuses a library that also comes in again through its own dependencies.
function(pallomar_link_check library)
  add_executable(${library}_link_check ${PROJECT_BINARY_DIR}/link_check_main.cpp)
  add_dependencies(${library}_link_check ${library})
  target_link_libraries(${library}_link_check PRIVATE
    -Wl,--whole-archive $<TARGET_FILE:${library}> -Wl,--no-whole-archive ${library})
endfunction()

function(pallomar_layer library)
  cmake_parse_arguments(arg "" "" "USES;PRIVATE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(${library} STATIC ${sources})
  target_include_directories(${library} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${library} PUBLIC ${arg_USES} PRIVATE ${arg_PRIVATE})
  pallomar_link_check(${library})
endfunction()
