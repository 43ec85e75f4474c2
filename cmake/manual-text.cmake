# Formats the man page as plain text, for the Windows package:
#   cmake -DGROFF=... -DINPUT=build/man/tavrik32.1 -DOUTPUT=tavrik32-manual.txt -P manual-text.cmake
# No bold, underline or escape sequences: a text any editor shows.
execute_process(COMMAND ${GROFF} -man -Tascii -P-c -P-b -P-u ${INPUT}
  OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "groff could not format ${INPUT}: ${result}")
endif()
