# One static library per module folder of src/, with the dependencies between modules declared once here.
#
# The module graph is enforced by the compiler: a module's sources see the headers of the modules it may use
# (itself and everything below it in the graph) through a folder of links made for it in the build tree, and
# nothing else, so including a header of a module above or beside it fails to compile. SDL's headers are given
# to the SDL backend alone. Programs and tests above the graph include from src/ directly.

set(QALEN_LAYER_ROOT ${CMAKE_BINARY_DIR}/module-headers)

# qalen_module(NAME FOLDER folder [DEPENDS module...] [LIBRARIES lib...])
function(qalen_module name)
  cmake_parse_arguments(M "" "FOLDER" "DEPENDS;LIBRARIES" ${ARGN})
  if(NOT M_FOLDER)
    set(M_FOLDER ${name})
  endif()
  # Nested module folders (the platform backends) hold their own sources; the parent leaves them out.
  if(M_FOLDER STREQUAL "platform")
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*.cpp)
  else()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${M_FOLDER}/*.cpp)
  endif()
  list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/core/main.cpp)
  if(NOT sources)
    # A module of headers alone still gets a library, so the modules above it link it the same way.
    set(sources ${QALEN_LAYER_ROOT}/empty.cpp)
    file(WRITE ${sources} "")
  endif()
  add_library(qalen_${name} STATIC ${sources})
  set_property(GLOBAL PROPERTY QALEN_MODULE_FOLDER_${name} ${M_FOLDER})

  # Every module below this one, for the header links; the link dependencies are the direct ones.
  set(closure ${name})
  set(pending ${M_DEPENDS})
  while(pending)
    list(POP_FRONT pending dep)
    if(NOT dep IN_LIST closure)
      list(APPEND closure ${dep})
      get_property(below GLOBAL PROPERTY QALEN_MODULE_DEPENDS_${dep})
      list(APPEND pending ${below})
    endif()
  endwhile()
  set_property(GLOBAL PROPERTY QALEN_MODULE_DEPENDS_${name} ${M_DEPENDS})

  set(folders "")
  foreach(module ${closure})
    get_property(folder GLOBAL PROPERTY QALEN_MODULE_FOLDER_${module})
    list(APPEND folders ${folder})
  endforeach()
  set_property(GLOBAL APPEND_STRING PROPERTY QALEN_MODULE_GRAPH "${M_FOLDER}: ${folders}\n")

  set(root ${QALEN_LAYER_ROOT}/${name})
  file(REMOVE_RECURSE ${root})
  foreach(module ${closure})
    get_property(folder GLOBAL PROPERTY QALEN_MODULE_FOLDER_${module})
    get_filename_component(parent ${root}/${folder} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(folder STREQUAL "platform")
      # The platform's interfaces only: its backends are modules of their own.
      file(MAKE_DIRECTORY ${root}/platform)
      file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*.hpp)
      foreach(header ${headers})
        get_filename_component(file ${header} NAME)
        file(CREATE_LINK ${header} ${root}/platform/${file} SYMBOLIC)
      endforeach()
    else()
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(qalen_${name} PRIVATE ${root})

  foreach(dep ${M_DEPENDS})
    target_link_libraries(qalen_${name} PRIVATE qalen_${dep})
  endforeach()
  if(M_LIBRARIES)
    target_link_libraries(qalen_${name} PRIVATE ${M_LIBRARIES})
  endif()
  target_compile_definitions(qalen_${name} PRIVATE QALEN_VERSION="${PROJECT_VERSION}")
  set_property(GLOBAL APPEND PROPERTY QALEN_MODULES ${name})
endfunction()

# The compiler sees only what a module's sources include; headers are checked by reading their includes against
# the same graph, so a header of a lower module that includes a higher one fails the build as well.
function(qalen_check_module_graph)
  get_property(graph GLOBAL PROPERTY QALEN_MODULE_GRAPH)
  string(REPLACE ";" " " graph "${graph}")
  file(WRITE ${QALEN_LAYER_ROOT}/module-graph.txt "${graph}")
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.hpp ${CMAKE_SOURCE_DIR}/src/*.cpp)
  add_custom_command(
    OUTPUT ${QALEN_LAYER_ROOT}/module-graph.checked
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/scripts/check_module_graph.py
            ${QALEN_LAYER_ROOT}/module-graph.txt ${CMAKE_SOURCE_DIR}/src
    COMMAND ${CMAKE_COMMAND} -E touch ${QALEN_LAYER_ROOT}/module-graph.checked
    DEPENDS ${files} ${QALEN_LAYER_ROOT}/module-graph.txt ${CMAKE_SOURCE_DIR}/scripts/check_module_graph.py
    COMMENT "Checking the includes against the module graph")
  add_custom_target(check_module_graph ALL DEPENDS ${QALEN_LAYER_ROOT}/module-graph.checked)
  get_property(modules GLOBAL PROPERTY QALEN_MODULES)
  foreach(module ${modules})
    add_dependencies(qalen_${module} check_module_graph)
  endforeach()
endfunction()
