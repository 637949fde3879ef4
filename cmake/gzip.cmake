# cmake -DINPUT=file -DOUTPUT=file.gz -P gzip.cmake: compresses as Debian wants manual pages and
# changelogs, at the best level and without the name and time stamp (same input, same bytes).
find_program(GZIP_EXECUTABLE gzip REQUIRED)
execute_process(COMMAND ${GZIP_EXECUTABLE} -9 -n -c INPUT_FILE ${INPUT} OUTPUT_FILE ${OUTPUT}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "gzip ${INPUT}: ${status}")
endif()
