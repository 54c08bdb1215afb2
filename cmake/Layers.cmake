# Each folder of src/ is one static library that can include only itself and the layers it names.
# The compiler never sees src/: a layer publishes its own headers through links in the build tree,
# so an include that points up or sideways is not found.

# plivet_layer([USES layer...] [PACKAGES pkg-config-name...] [LIBRARIES library...])
#
# Builds the current folder's sources as the target named after its path: src/app/store is app_store.
# Each file of its texts/ folder is embedded: texts/schema.sql is `texts::schema_sql`, declared in
# "app/store/texts.hpp".
function(plivet_layer)
  cmake_parse_arguments(arg "" "" "USES;PACKAGES;LIBRARIES" ${ARGN})
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" layer ${folder})
  foreach(used IN LISTS arg_USES)
    if(NOT TARGET ${used})
      message(FATAL_ERROR "${layer} uses ${used}, which is not below it in src/CMakeLists.txt")
    endif()
  endforeach()

  # Links to the layer's own headers: a link to its folder would also publish the layers in its subfolders.
  set(view ${CMAKE_BINARY_DIR}/layers/${layer})
  set(published ${view}/${folder})
  # Such a link, left by an earlier build tree, would take the header links into the sources themselves.
  if(IS_SYMLINK ${published})
    file(REMOVE ${published})
  endif()
  file(MAKE_DIRECTORY ${published})
  file(GLOB headers CONFIGURE_DEPENDS *.hpp)
  foreach(header IN LISTS headers)
    cmake_path(GET header FILENAME name)
    file(CREATE_LINK ${header} ${published}/${name} SYMBOLIC)
  endforeach()

  file(GLOB sources CONFIGURE_DEPENDS *.cpp)
  add_library(${layer} STATIC ${sources} ${headers})
  set_target_properties(${layer} PROPERTIES LINKER_LANGUAGE CXX)
  target_include_directories(${layer} PUBLIC ${view})
  target_link_libraries(${layer} PUBLIC ${arg_USES} PRIVATE ${arg_LIBRARIES})
  if(arg_PACKAGES)
    pkg_check_modules(${layer}_packages REQUIRED QUIET IMPORTED_TARGET GLOBAL ${arg_PACKAGES})
    target_link_libraries(${layer} PRIVATE PkgConfig::${layer}_packages)
  endif()

  file(GLOB texts CONFIGURE_DEPENDS texts/*)
  if(texts)
    _plivet_embed_texts(${layer} ${folder} "${texts}")
  endif()
endfunction()

function(_plivet_embed_texts layer folder files)
  set(header "#pragma once\n#include <string_view>\nnamespace plivet::texts {\n")
  foreach(file IN LISTS files)
    cmake_path(GET file FILENAME name)
    string(MAKE_C_IDENTIFIER ${name} name)
    file(READ ${file} content)
    string(APPEND header "inline constexpr std::string_view ${name} = R\"plivet_text(${content})plivet_text\";\n")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})

  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
  file(WRITE ${generated}/texts.new "${header}}\n")
  configure_file(${generated}/texts.new ${generated}/${folder}/texts.hpp COPYONLY)
  target_include_directories(${layer} PRIVATE ${generated})
endfunction()
