# The code stands on floors, and a floor includes only the floors below it.
# Each floor's headers are reachable through a folder of its own in the build
# tree that holds nothing but a link to that floor, so an include that runs
# upward finds no file and fails to build.
set(OSTRAVEL_FLOORS_DIR ${PROJECT_BINARY_DIR}/floors)

# ostravel_floor(NAME FOLDERS folder... [SOURCES file...] [USES target...])
# A library of the given source folders of src/, its headers reachable as
# "folder/header.h" by itself and by whoever uses it.
function(ostravel_floor name)
  cmake_parse_arguments(FLOOR "" "" "FOLDERS;SOURCES;USES" ${ARGN})
  set(root ${OSTRAVEL_FLOORS_DIR}/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root})
  foreach(folder IN LISTS FLOOR_FOLDERS)
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
  endforeach()
  if(FLOOR_SOURCES)
    add_library(ostravel_${name} STATIC ${FLOOR_SOURCES})
    target_include_directories(ostravel_${name} PUBLIC ${root})
    target_link_libraries(ostravel_${name} PUBLIC ${FLOOR_USES})
  else()
    add_library(ostravel_${name} INTERFACE)
    target_include_directories(ostravel_${name} INTERFACE ${root})
    target_link_libraries(ostravel_${name} INTERFACE ${FLOOR_USES})
  endif()
endfunction()
