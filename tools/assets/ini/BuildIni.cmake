# Builds one INI resource: UTF-8 source SRC -> GBK text WORK -> OUT (packed with QZPACK when given).
# Run with cmake -P. Fails with file and line when the source breaks the INI rules (CHECK, a script
# run with PYTHON), and with the converter's message when it holds a character GBK lacks.
find_program(ICONV iconv REQUIRED)
execute_process(COMMAND ${PYTHON} ${CHECK} ${SRC} ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${err}")
endif()
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
execute_process(COMMAND ${ICONV} -f UTF-8 -t GBK ${SRC}
                OUTPUT_FILE ${WORK} ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "INI: ${SRC}: cannot convert to GBK: ${err}")
endif()
if(QZPACK)
  execute_process(COMMAND ${QZPACK} encode ${WORK} ${OUT} ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "INI: ${SRC}: qzpack encode failed: ${err}")
  endif()
else()
  file(COPY_FILE ${WORK} ${OUT})
endif()
