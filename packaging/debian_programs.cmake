# Run by cpack before it makes the Debian package (CPACK_PRE_BUILD_SCRIPTS):
# the programs, stripped already, lose the compilers' notes (.comment), as
# Debian's own packages do.
file(GLOB programs "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*"
     "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/libexec/voldrin/*")
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_VOLDRIN_OBJCOPY} --remove-section=.comment ${program}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "objcopy could not remove .comment from ${program}")
  endif()
endforeach()
