cmake_minimum_required(VERSION 3.25)

# Fails when a C++ file of the project is not laid out as .clang-format says,
# and names the files. Run as: cmake -DSOURCE_DIR=... -DCLANG_FORMAT=... -P CheckFormat.cmake
set(folders adapter app bench cli fwupdate platform protocol serdev sim tests)
set(files "")
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  list(APPEND files ${found})
endforeach()
execute_process(COMMAND ${CLANG_FORMAT} --dry-run -Werror ${files}
  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE failed ERROR_VARIABLE said)
if(failed)
  string(REGEX MATCHALL "[^\n]+: error: code should be clang-formatted" lines "${said}")
  list(TRANSFORM lines REPLACE ":[0-9]+:[0-9]+: error: code should be clang-formatted" "")
  list(REMOVE_DUPLICATES lines)
  list(JOIN lines "\n  " listed)
  message(FATAL_ERROR "Not laid out as .clang-format says (clang-format -i fixes them):\n  ${listed}")
endif()
