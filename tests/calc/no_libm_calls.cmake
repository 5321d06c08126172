# Fails when the calculation library refers to a C library transcendental or square root:
# its cosine, sine and arc tangent are its own, so that every build gives the same bits.
#   cmake -DNM=<nm> -DLIBRARY=<libgearspan_calc.a> -P no_libm_calls.cmake
execute_process(COMMAND ${NM} -u ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${NM} -u ${LIBRARY} failed (${status})")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(found "")
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  string(REGEX REPLACE "^U +" "" name "${line}")
  # cos, cosf, cosl, __cos, __cosl_finite, sincosl, atan2, tanhl, sqrtl and the like
  if(name MATCHES "^_*(sin|cos|tan|sincos|asin|acos|atan|atan2|sinh|cosh|tanh|exp|exp2|expm1|log|log2|log10|log1p|pow|sqrt|hypot)[fl]?(_finite)?$")
    list(APPEND found "${name}")
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "${LIBRARY} refers to the C library's ${found}")
endif()
message(STATUS "no C library transcendental referred to by ${LIBRARY}")
