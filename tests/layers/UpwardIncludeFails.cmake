# Compiles a throw-away copy of one file of a lower layer with that layer's include flags: as
# it is, it must build; with an include of a higher layer's header added, it must fail because
# that header is out of sight.
file(READ ${FLAGS} flags)
file(READ ${SOURCE} text)
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
get_filename_component(name ${SOURCE} NAME)

function(compile label content result output)
  set(copy ${SCRATCH}/${label}/${name})
  file(WRITE ${copy} "${content}")
  execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${flags} ${copy}
    RESULT_VARIABLE code ERROR_VARIABLE errors OUTPUT_QUIET)
  set(${result} ${code} PARENT_SCOPE)
  set(${output} "${errors}" PARENT_SCOPE)
endfunction()

compile(plain "${text}" code errors)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "the unchanged copy of ${SOURCE} does not build:\n${errors}")
endif()

compile(upward "#include \"${HEADER}\"\n${text}" code errors)
if(code EQUAL 0)
  message(FATAL_ERROR "${SOURCE} builds with #include \"${HEADER}\": the layer sees above it")
endif()
string(FIND "${errors}" "${HEADER}: No such file or directory" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the copy failed, but not for want of ${HEADER}:\n${errors}")
endif()
message(STATUS "${name} with ${HEADER} fails to build, as it must")
