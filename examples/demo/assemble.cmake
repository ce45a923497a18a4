# Assembles the demo game into OUT with QVASM (run by the build's `demo` target).
file(MAKE_DIRECTORY ${OUT})
file(GLOB sources ${SRC}/*.qvs)
if(sources)
  execute_process(COMMAND ${QVASM} build ${sources} -o ${OUT} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "qvasm failed on the demo game")
  endif()
endif()
