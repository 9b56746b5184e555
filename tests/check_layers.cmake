# Keeps the house in order: every include of a product header runs downward in the layer order
# below, and no source file grows past kMaxLines lines.
# cmake -DSOURCE_DIR=<source folder> -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)

set(kMaxLines 800)

# The product's layers, lowest first. A file may include headers of its own layer and of every
# layer before it. Layers joined by "|" are siblings: each sees the layers before them, not the
# other. The root is main.cpp and shell/, which build the frame and wire it to the rest.
set(kLayerOrder platform app link view "tools|dialogs" frame root)

# Programs beside the product and what each may include; no layer of the product includes them.
# res/ holds the picture generator, which draws from Qt alone; sim/ is the simulated device, which
# speaks the wire of the link; vcam/ reads the camera block that the platform lays out.
set(kBeside_res "res")
set(kBeside_sim "platform;app;link;sim")
set(kBeside_vcam "platform;vcam")

# Tests, benchmarks and fuzz targets stand above everything and may include any of it.
set(kAboveAll tests bench fuzz)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<source folder> -P check_layers.cmake")
endif()

# What each layer may include.
set(below "")
set(known "")
foreach(entry IN LISTS kLayerOrder)
  string(REPLACE "|" ";" siblings "${entry}")
  foreach(layer IN LISTS siblings)
    set(allowed_${layer} ${below} ${layer})
  endforeach()
  list(APPEND below ${siblings})
  list(APPEND known ${siblings})
endforeach()
foreach(program res sim vcam)
  set(allowed_${program} ${kBeside_${program}})
  list(APPEND known ${program})
endforeach()
# shell/ is the root's folder.
set(allowed_shell ${allowed_root} shell)
list(APPEND known shell)

# The folder a source belongs to: its first path element; a file at the top is the root.
function(layer_of relative out)
  if(relative MATCHES "^([^/]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  else()
    set(${out} root PARENT_SCOPE)
  endif()
endfunction()

file(GLOB tops RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/*")
set(sources "")
foreach(top IN LISTS tops)
  # Build trees and hidden folders are no part of the sources.
  if(top MATCHES "^(build|\\.)")
    continue()
  endif()
  if(IS_DIRECTORY "${SOURCE_DIR}/${top}")
    file(GLOB_RECURSE found RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${top}/*.cpp" "${SOURCE_DIR}/${top}/*.h")
    list(APPEND sources ${found})
  elseif(top MATCHES "\\.(cpp|h)$")
    list(APPEND sources ${top})
  endif()
endforeach()
list(SORT sources)

set(problems "")
set(count 0)
foreach(source IN LISTS sources)
  math(EXPR count "${count} + 1")
  file(READ "${SOURCE_DIR}/${source}" text)
  string(REGEX MATCHALL "\n" newlines "${text}")
  list(LENGTH newlines lineCount)
  if(lineCount GREATER kMaxLines)
    list(APPEND problems "${source}: ${lineCount} lines, more than ${kMaxLines}")
  endif()

  layer_of("${source}" layer)
  if(layer IN_LIST kAboveAll OR NOT layer IN_LIST known)
    continue()
  endif()
  string(REGEX MATCHALL "#[ \t]*include[ \t]*[\"<][^\">]+[\">]" includes "${text}")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]$" "\\1" header "${include}")
    if(NOT header MATCHES "^([^/]+)/")
      continue()
    endif()
    set(target "${CMAKE_MATCH_1}")
    if(target STREQUAL ".." OR (target IN_LIST known AND NOT target IN_LIST allowed_${layer}))
      list(APPEND problems "${source}: ${layer}/ includes ${header}, which it may not")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " report)
  message(FATAL_ERROR "The layers or sizes are broken:\n  ${report}")
endif()
message(STATUS "${count} sources: every include runs downward and none is over ${kMaxLines} lines")
