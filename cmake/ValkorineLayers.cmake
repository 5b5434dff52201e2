# One static library per layer, built from every source file of its folder.
# A component with an edition variant keeps name.cpp beside name_arm.cpp or
# name_win64.cpp; the edition's file replaces the standard one. A variant
# without a standard file is built for its edition only. A posix_win32
# folder holds our POSIX layer over the Windows kernel and is built only
# with VALKORINE_POSIX_WIN32 (the win32 deliverable).

function(valkorine_edition_sources out_var dir)
  file(GLOB_RECURSE all_sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  if(NOT VALKORINE_POSIX_WIN32)
    list(FILTER all_sources EXCLUDE REGEX "/posix_win32/")
  endif()
  set(chosen "")
  foreach(src IN LISTS all_sources)
    get_filename_component(name "${src}" NAME_WE)
    get_filename_component(ext "${src}" EXT)
    get_filename_component(folder "${src}" DIRECTORY)
    if(name MATCHES "^(.+)_(arm|win64)$")
      # Variants are picked through their standard file, when it exists.
      if(CMAKE_MATCH_2 STREQUAL VALKORINE_EDITION AND NOT EXISTS "${folder}/${CMAKE_MATCH_1}${ext}")
        list(APPEND chosen "${src}")
      endif()
      continue()
    endif()
    set(variant "${folder}/${name}_${VALKORINE_EDITION}${ext}")
    if(NOT VALKORINE_EDITION STREQUAL "standard" AND EXISTS "${variant}")
      list(APPEND chosen "${variant}")
    else()
      list(APPEND chosen "${src}")
    endif()
  endforeach()
  set(${out_var} ${chosen} PARENT_SCOPE)
endfunction()

# Headers follow the same rule: name_arm.hpp beside name.hpp replaces it in the
# arm edition, for every file that includes "layer/name.hpp". The build writes a
# forwarding header of that name into an edition include directory, which every
# layer puts in front of src/ on its own include path and on that of everything
# built over it. An edition without header variants has no such directory.
function(valkorine_edition_headers out_var)
  set(src_dir "${PROJECT_SOURCE_DIR}/src")
  set(include_dir "${PROJECT_BINARY_DIR}/edition_include")
  set(forwarders "")
  if(NOT VALKORINE_EDITION STREQUAL "standard")
    file(GLOB_RECURSE variants CONFIGURE_DEPENDS RELATIVE "${src_dir}" "${src_dir}/*_${VALKORINE_EDITION}.hpp")
    foreach(variant IN LISTS variants)
      string(REGEX REPLACE "_${VALKORINE_EDITION}\\.hpp$" ".hpp" standard "${variant}")
      if(EXISTS "${src_dir}/${standard}")
        file(CONFIGURE OUTPUT "${include_dir}/${standard}"
             CONTENT "// Written by the build: the ${VALKORINE_EDITION} edition's ${standard}.\n#include \"${variant}\"\n")
        list(APPEND forwarders "${include_dir}/${standard}")
      endif()
    endforeach()
  endif()
  # A forwarder left from a variant since removed would hide its standard header.
  file(GLOB_RECURSE written "${include_dir}/*.hpp")
  foreach(file IN LISTS written)
    if(NOT file IN_LIST forwarders)
      file(REMOVE "${file}")
    endif()
  endforeach()
  if(forwarders)
    set(${out_var} "${include_dir}" PARENT_SCOPE)
  else()
    set(${out_var} "" PARENT_SCOPE)
  endif()
endfunction()
valkorine_edition_headers(VALKORINE_EDITION_INCLUDE_DIR)

function(valkorine_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

function(valkorine_layer name)
  cmake_parse_arguments(LAYER "" "" "DEPENDS;EXCLUDE" ${ARGN})
  valkorine_edition_sources(sources "${CMAKE_CURRENT_SOURCE_DIR}")
  foreach(pattern IN LISTS LAYER_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    # A layer that has no code yet still takes part in the link graph.
    add_library(valkorine_${name} INTERFACE)
    target_include_directories(valkorine_${name} INTERFACE ${VALKORINE_EDITION_INCLUDE_DIR} "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(valkorine_${name} INTERFACE ${LAYER_DEPENDS})
    return()
  endif()
  add_library(valkorine_${name} STATIC ${sources})
  target_include_directories(valkorine_${name} PUBLIC ${VALKORINE_EDITION_INCLUDE_DIR} "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(valkorine_${name} PUBLIC ${LAYER_DEPENDS})
  set(posix_win32_dir "${CMAKE_CURRENT_SOURCE_DIR}/posix_win32")
  if(VALKORINE_POSIX_WIN32 AND IS_DIRECTORY "${posix_win32_dir}")
    # Its headers (sys/mman.h, unistd.h) stand in for or extend the system's,
    # so they come first on the include path of everything above this layer.
    target_include_directories(valkorine_${name} BEFORE PUBLIC "${posix_win32_dir}/include")
  endif()
  valkorine_warnings(valkorine_${name})
endfunction()
