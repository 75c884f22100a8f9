# The resources of both Windows programs (icon, version information,
# manifest), compiled by windres from voldrin.rc.in. The icon is drawn by
# make_icon.py beside this file.
enable_language(RC)
string(REPLACE "." "," VOLDRIN_RC_VERSION_COMMAS "${VOLDRIN_VERSION}")
string(REPLACE "." ";" version_parts "${VOLDRIN_VERSION}")
list(LENGTH version_parts version_length)
set(VOLDRIN_RC_VERSION_DOTS "${VOLDRIN_VERSION}")
foreach(i RANGE ${version_length} 3)
  set(VOLDRIN_RC_VERSION_COMMAS "${VOLDRIN_RC_VERSION_COMMAS},0")
  set(VOLDRIN_RC_VERSION_DOTS "${VOLDRIN_RC_VERSION_DOTS}.0")
endforeach()
set(VOLDRIN_RC_ICON ${CMAKE_CURRENT_LIST_DIR}/voldrin.ico)
foreach(program VOLDRIN VOLDRINM)
  set(VOLDRIN_RC_PROGRAM ${program})
  if(program STREQUAL "VOLDRIN")
    set(VOLDRIN_RC_DESCRIPTION "KOVAR Capital Needs Planner")
  else()
    set(VOLDRIN_RC_DESCRIPTION "KOVAR Capital Needs Planner - planning module")
  endif()
  set(VOLDRIN_RC_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${program}.manifest)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/voldrin.manifest ${VOLDRIN_RC_MANIFEST} @ONLY)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/voldrin.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${program}.rc
                 @ONLY)
  target_sources(${program} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${program}.rc)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${program}.rc PROPERTIES
                              OBJECT_DEPENDS "${VOLDRIN_RC_ICON};${VOLDRIN_RC_MANIFEST}")
endforeach()
