cmake_minimum_required(VERSION 3.25)

# Fails when a file includes from a folder above its own, when a file of
# the layers below the window includes a widgets header or the generated
# window header, or when a layer below the front ends shows a box itself:
# it hands what went wrong to its user, and the front end shows it. Run as: cmake -DSOURCE_DIR=... -DWIDGETS_HEADERS=... -DGUI_HEADERS=... -P CheckLayers.cmake

# Each folder, and the project folders it may include from besides itself.
set(may_include_protocol "")
set(may_include_platform "")
set(may_include_serdev platform)
set(may_include_fwupdate protocol serdev platform)
set(may_include_adapter protocol fwupdate serdev platform)
set(may_include_cli protocol fwupdate serdev platform adapter)
set(layers protocol platform serdev fwupdate adapter cli)
# The folders a layer could wrongly reach into: every project folder.
set(project_folders protocol platform serdev fwupdate adapter app cli sim tests bench)

set(problems "")
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file IN LISTS files)
    # The desktop's layers of platform/ are the window program's own.
    string(FIND "${file}" "platform/desktop/" desktop)
    file(STRINGS ${SOURCE_DIR}/${file} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" header "${line}")
      # A project folder above this one.
      string(REGEX MATCH "^([^/]+)/" folder "${header}")
      set(folder "${CMAKE_MATCH_1}")
      if(folder AND NOT folder STREQUAL layer AND folder IN_LIST project_folders
         AND NOT folder IN_LIST may_include_${layer})
        list(APPEND problems "${file}: ${header} (${layer}/ may not use ${folder}/)")
      endif()
      if(NOT desktop EQUAL -1)
        continue()
      endif()
      # The window's own header, generated from its layout.
      if(header MATCHES "^ui_")
        list(APPEND problems "${file}: ${header} (the generated window header)")
      endif()
      # Widgets, by module path or by a header that only those modules have.
      if(header MATCHES "^Qt(Widgets|Gui)/" OR EXISTS ${WIDGETS_HEADERS}/${header} OR EXISTS ${GUI_HEADERS}/${header})
        list(APPEND problems "${file}: ${header} (a widgets header)")
      endif()
    endforeach()
  endforeach()
endforeach()

# The layers below the front ends (platform/ is where boxes are shown, for them).
foreach(layer IN ITEMS protocol serdev fwupdate adapter)
  file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${SOURCE_DIR}/${file} boxes REGEX "showMessageBox[ \t]*\\(")
    if(boxes)
      list(APPEND problems "${file}: shows a message box below the front ends")
    endif()
  endforeach()
endforeach()

if(problems)
  list(JOIN problems "\n  " listed)
  message(FATAL_ERROR "Includes that point up the layers, widgets below the window, or boxes below the front ends:\n  ${listed}")
endif()
