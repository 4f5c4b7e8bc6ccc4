# The folders of the game include only the folders below them:
#
#   app/                    the program body; knows every screen
#   gameplay/   frontend/   side by side: neither includes the other
#   services/
#   frame/                  the shared records and the small frame services
#   platform/
#
# Run as a test: cmake -DSOURCE_DIR=<checkout> -P tools/layers.cmake
# Every include of a folder not below the including one is reported, and the
# run fails when there is any.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "layers.cmake: SOURCE_DIR is not set")
endif()

set(below_platform "")
set(below_frame platform)
set(below_services platform frame)
set(below_gameplay platform frame services)
set(below_frontend platform frame services)
set(below_app platform frame services gameplay frontend)
set(folders platform frame services gameplay frontend app)

set(faults 0)
foreach(folder ${folders})
  file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(source ${sources})
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
      string(REGEX MATCH "^[^/]*" top "${header}")
      if(header STREQUAL top)
        continue()  # beside the including file
      endif()
      if(top STREQUAL folder)
        continue()
      endif()
      list(FIND below_${folder} ${top} found)
      if(found EQUAL -1)
        list(JOIN below_${folder} "/, " allowed)
        if(allowed)
          set(allowed " and ${allowed}/")
        endif()
        message(NOTICE "${source} includes \"${header}\": ${folder}/ may include only ${folder}/${allowed}")
        math(EXPR faults "${faults} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()

if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layers")
endif()
