# Compresses one file as Debian ships manual pages and documentation: the
# best compression, and neither the file's name nor its time in the header,
# so that the package holds the same bytes whenever it is made.
#   cmake -DGZIP=<gzip> -DIN=<file> -DOUT=<file.gz> -P Gzip.cmake
execute_process(COMMAND ${GZIP} -9 -n -c ${IN}
  OUTPUT_FILE ${OUT}.partial RESULT_VARIABLE result ERROR_VARIABLE error)
if(NOT result EQUAL 0)
  file(REMOVE ${OUT}.partial)
  message(FATAL_ERROR "Cannot compress ${IN} (${result}): ${error}")
endif()
file(RENAME ${OUT}.partial ${OUT})
