# SPDX-License-Identifier: GPL-3.0-or-later
# The layers of src/, lowest first, each linking only the layers below it:
#   base -> packet -> deflate -> zip -> staging -> merge, purge, export -> app -> the front
#   ends gui/, cli/.
# deflate/ is the codec alone (bytes in, bytes out); zip/ is the archive: reading, unpacking and
# writing members, through deflate/ for every stream.
# Read by src/CMakeLists.txt (one library per layer), fuzz/CMakeLists.txt (the core) and
# scripts/check-layers.sh (which includes may cross which folder). Keep each layer on one line
# that starts with "velmora_layer(": the check reads this file line by line.
#   velmora_layer(NAME [LINKS layer...] [EXTERNAL target...] [HEADERS pattern...]
#                 [ONLY layer...] [KIND library|front-end|generated])
# A layer sits one above the highest layer it links; layers on the same step are siblings and
# never include each other. HEADERS: the system headers (name or first folder, a glob) that
# this layer alone may include. ONLY: the layers below that this one may include, if not all.
function(velmora_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "KIND" "LINKS;EXTERNAL;HEADERS;ONLY")
  if(NOT arg_KIND)
    set(arg_KIND library)
  endif()
  set_property(GLOBAL APPEND PROPERTY VELMORA_LAYERS ${name})
  set_property(GLOBAL PROPERTY VELMORA_LAYER_${name}_KIND ${arg_KIND})
  set_property(GLOBAL PROPERTY VELMORA_LAYER_${name}_LINKS ${arg_LINKS})
  set_property(GLOBAL PROPERTY VELMORA_LAYER_${name}_EXTERNAL ${arg_EXTERNAL})
endfunction()

velmora_layer(version KIND generated)
velmora_layer(base    EXTERNAL Threads::Threads)
velmora_layer(packet  LINKS base)
velmora_layer(deflate LINKS packet EXTERNAL PkgConfig::ZLIB PkgConfig::LIBDEFLATE Threads::Threads HEADERS zlib.h zconf.h libdeflate.h)
velmora_layer(zip     LINKS deflate EXTERNAL PkgConfig::LIBZIP HEADERS zip.h zipconf.h)
velmora_layer(staging LINKS zip)
velmora_layer(merge   LINKS staging)
velmora_layer(purge   LINKS staging)
velmora_layer(export  LINKS staging)
velmora_layer(app     LINKS merge purge export)
velmora_layer(gui     LINKS app version KIND front-end HEADERS Q* qt* ONLY app base version)
velmora_layer(cli     LINKS app version KIND front-end ONLY app base version)

# The layers built as libraries, lowest first.
function(velmora_library_layers out)
  get_property(layers GLOBAL PROPERTY VELMORA_LAYERS)
  set(result)
  foreach(layer ${layers})
    get_property(kind GLOBAL PROPERTY VELMORA_LAYER_${layer}_KIND)
    if(kind STREQUAL "library")
      list(APPEND result ${layer})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# What a layer links, as targets: velmora_<layer> for each layer, then its libraries.
function(velmora_layer_links layer out)
  get_property(links GLOBAL PROPERTY VELMORA_LAYER_${layer}_LINKS)
  get_property(external GLOBAL PROPERTY VELMORA_LAYER_${layer}_EXTERNAL)
  list(TRANSFORM links PREPEND velmora_)
  set(${out} ${links} ${external} PARENT_SCOPE)
endfunction()
