# Installs the build into a temporary prefix and checks the parts a desktop user relies on.
# Arguments: BUILD_DIR, APP_ID, PROGRAM_DIR.
set(prefix ${BUILD_DIR}/install-check)
file(REMOVE_RECURSE ${prefix})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected
  bin/orvanta
  bin/orvanta-vcam
  bin/orvanta-devsim
  ${PROGRAM_DIR}/orvanta
  ${PROGRAM_DIR}/orvanta-vcam
  ${PROGRAM_DIR}/orvanta-devsim
  ${PROGRAM_DIR}/Language/English.ini
  ${PROGRAM_DIR}/Language/Qt/qtbase_de.qm
  ${PROGRAM_DIR}/Tips/English/TipSet.dat
  ${PROGRAM_DIR}/Tips/English/1.jpg
  ${PROGRAM_DIR}/Help/index.html
  ${PROGRAM_DIR}/DevSkin/HTC\ Touch/Skin.png
  share/applications/${APP_ID}.desktop
  share/metainfo/${APP_ID}.metainfo.xml
  share/man/man1/orvanta.1
  share/man/man1/orvanta-vcam.1
  share/man/man1/orvanta-devsim.1
  share/bash-completion/completions/orvanta)
foreach(size 16 22 24 32 48 64 128 256 512)
  list(APPEND expected share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png)
endforeach()
foreach(path IN LISTS expected)
  if(NOT EXISTS "${prefix}/${path}")
    message(FATAL_ERROR "missing after installation: ${path}")
  endif()
endforeach()
# The data lives in share/orvanta; the program folder reaches each data folder through a link.
foreach(dir Config Language DevSkin Tips Help sound DevFile)
  file(REAL_PATH ${prefix}/${PROGRAM_DIR}/${dir} reached)
  file(REAL_PATH ${prefix}/share/orvanta/${dir} data)
  if(NOT IS_SYMLINK ${prefix}/${PROGRAM_DIR}/${dir} OR NOT IS_DIRECTORY ${data} OR NOT reached STREQUAL data)
    message(FATAL_ERROR "${PROGRAM_DIR}/${dir} does not lead to share/orvanta/${dir}")
  endif()
endforeach()

# The command in bin is a link that leads to the program folder's executable.
file(REAL_PATH ${prefix}/bin/orvanta command)
file(REAL_PATH ${prefix}/${PROGRAM_DIR}/orvanta program)
if(NOT command STREQUAL program)
  message(FATAL_ERROR "bin/orvanta leads to ${command}, not ${program}")
endif()
file(STRINGS ${prefix}/share/applications/${APP_ID}.desktop exec REGEX "^Exec=")
if(NOT exec MATCHES "/bin/orvanta$")
  message(FATAL_ERROR "the desktop entry starts ${exec}")
endif()
# The completion offers the options and the key names.
execute_process(
  COMMAND bash -c "source \"$1\" && COMP_WORDS=(orvanta --k) COMP_CWORD=1 && _orvanta && echo \"\${COMPREPLY[*]}\" && COMP_WORDS=(orvanta --key so) COMP_CWORD=2 && _orvanta && echo \"\${COMPREPLY[*]}\""
          _ ${prefix}/share/bash-completion/completions/orvanta
  OUTPUT_VARIABLE offered RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT offered STREQUAL "--key\nsoft1 soft2\n")
  message(FATAL_ERROR "the bash completion offers: ${offered}")
endif()
file(REMOVE_RECURSE ${prefix})
