# The manual as plain text with Windows line ends, for the installer and the
# zip: cmake -DGROFF=... -DSOURCE=doc/VOLDRIN.1 -DOUTPUT=VOLDRIN.txt -P manual.cmake
# groff's ASCII device without overstrikes gives text any editor shows
# (Notepad included).
execute_process(COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u -P-o ${SOURCE}
                OUTPUT_VARIABLE text RESULT_VARIABLE status ERROR_VARIABLE errors)
if(NOT status EQUAL 0 OR text STREQUAL "")
  message(FATAL_ERROR "groff could not format ${SOURCE}: ${errors}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${OUTPUT} "${text}")
