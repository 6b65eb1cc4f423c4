# Builds the fuzz targets of the clang sub-build. A failure is reported but
# does not fail the main build: the fuzz tests then fail on their own.
# Configure again first: a fuzz source added since the last run is a new target.
execute_process(COMMAND ${CMAKE_COMMAND} ${BINARY_DIR} OUTPUT_QUIET)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=MAKEFLAGS --unset=MFLAGS
          ${CMAKE_COMMAND} --build ${BINARY_DIR} -j4 --target ${TARGETS}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(WARNING "fuzz targets could not be built with clang (${result})")
endif()
