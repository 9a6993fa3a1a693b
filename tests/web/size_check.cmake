# Fails when FILE is missing or larger than LIMIT bytes.
#   cmake -DFILE=<file> -DLIMIT=<bytes> -P size_check.cmake
if(NOT EXISTS ${FILE})
  message(FATAL_ERROR "${FILE} is missing: run make web")
endif()
file(SIZE ${FILE} size)
if(size GREATER LIMIT)
  message(FATAL_ERROR "${FILE} is ${size} bytes, more than ${LIMIT}")
endif()
message(STATUS "${FILE}: ${size} bytes (at most ${LIMIT})")
