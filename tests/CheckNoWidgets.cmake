cmake_minimum_required(VERSION 3.25)

# Fails when the program at BINARY needs Qt's widget or GUI library to run.
# Run as: cmake -DBINARY=... -P CheckNoWidgets.cmake
execute_process(COMMAND readelf --dynamic ${BINARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf could not read ${BINARY}")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
if(NOT needed MATCHES "libQt6Core")
  message(FATAL_ERROR "${BINARY} does not name Qt Core; the check reads the wrong thing:\n${needed}")
endif()
if(needed MATCHES "libQt6(Widgets|Gui)")
  message(FATAL_ERROR "${BINARY} needs Qt Widgets or Qt GUI:\n${needed}")
endif()
