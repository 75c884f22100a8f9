# The Windows delivery, `cpack` in a Release build for Windows: an installer
# (NSIS) and a zip, each with both programs and the launcher KOVAR.cmd in one
# folder. NSIS.template.in beside this file is the installer's script.
install(TARGETS VOLDRIN VOLDRINM RUNTIME DESTINATION .)
configure_file(${CMAKE_CURRENT_LIST_DIR}/KOVAR.cmd.in ${CMAKE_CURRENT_BINARY_DIR}/KOVAR.cmd
               @ONLY NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_CURRENT_BINARY_DIR}/COPYRIGHT.txt
               @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/KOVAR.cmd ${CMAKE_CURRENT_BINARY_DIR}/COPYRIGHT.txt
        DESTINATION .)

set(CPACK_GENERATOR NSIS ZIP)
set(CPACK_PACKAGE_NAME voldrin)
set(CPACK_PACKAGE_VERSION ${VOLDRIN_VERSION})
set(CPACK_PACKAGE_VENDOR "KOVAR Planning Software")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "capital needs (life insurance) financial planner")
set(CPACK_PACKAGE_FILE_NAME voldrin-${VOLDRIN_VERSION}-windows-x64)
set(CPACK_PACKAGE_INSTALL_DIRECTORY KOVAR)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY KOVAR)
set(CPACK_NSIS_PACKAGE_NAME "KOVAR Capital Needs Planner")
set(CPACK_NSIS_MUI_ICON ${CMAKE_CURRENT_LIST_DIR}/voldrin.ico)
# The licence page shows the copyright file the installer puts beside the
# programs.
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_BINARY_DIR}/COPYRIGHT.txt)
set(CPACK_STRIP_FILES ON)
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_CURRENT_LIST_DIR})
include(CPack)
