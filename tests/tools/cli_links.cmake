# Fails when the command-line tool loads a picture, network or window library: it searches,
# computes and imports, and a machine without a desktop must run it. ldd lists what the loader
# brings in, libraries of libraries included.
#   cmake -DPROGRAM=path/to/zendrik-cli -P cli_links.cmake
if(NOT PROGRAM OR NOT EXISTS "${PROGRAM}")
  message(FATAL_ERROR "no program to check: '${PROGRAM}'")
endif()
execute_process(COMMAND ldd "${PROGRAM}" OUTPUT_VARIABLE loaded ERROR_VARIABLE errors RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed: ${errors}")
endif()
if(NOT loaded MATCHES "libQt6Core")
  message(FATAL_ERROR "ldd output without Qt Core, so it proves nothing:\n${loaded}")
endif()
string(REGEX MATCHALL "lib(jpeg|turbojpeg|png|Qt6(Gui|Widgets|Network|OpenGL|DBus|XcbQpa))[^ \t\n]*" forbidden
       "${loaded}")
if(forbidden)
  list(REMOVE_DUPLICATES forbidden)
  message(FATAL_ERROR "${PROGRAM} loads ${forbidden}")
endif()
message(STATUS "${PROGRAM}: no picture, network or window library")
