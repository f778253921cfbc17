# cmake -DSOURCE=<file> -DOUTPUT=<file.gz> -P gzip_file.cmake
# gzip -9n, as Debian wants: best compression, and neither the file name nor its time in the header,
# so that the same source always gives the same bytes.
find_program(TALLY_GZIP gzip REQUIRED)
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
execute_process(COMMAND "${TALLY_GZIP}" -9n -c "${SOURCE}" OUTPUT_FILE "${OUTPUT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "gzip ${SOURCE}: ${status}")
endif()
