# `cmake --install` (prefix configurable): the program folder with the executables, the data folders
# in share/orvanta with a link to each in the program folder, the commands in bin, the desktop
# entry, the icons in the hicolor sizes, the AppStream metainfo, the manual pages and the bash
# completion.
include(GNUInstallDirs)

set(ORVANTA_APP_ID example.tamro.Orvanta)
set(ORVANTA_PROGRAM_DIR lib/orvanta CACHE STRING "The program folder below the installation prefix")
set(ORVANTA_DATA_DIR ${CMAKE_INSTALL_DATADIR}/orvanta)

# The desktop entry names the installed command by its full path, so that prefixes outside PATH work
# (this copy, for the default prefix, is the one the validator checks).
set(ORVANTA_EXEC ${CMAKE_INSTALL_FULL_BINDIR}/orvanta)
configure_file(${PROJECT_SOURCE_DIR}/res/desktop/${ORVANTA_APP_ID}.desktop.in
               ${CMAKE_BINARY_DIR}/desktop/${ORVANTA_APP_ID}.desktop @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/res/desktop/${ORVANTA_APP_ID}.metainfo.xml
               ${CMAKE_BINARY_DIR}/desktop/${ORVANTA_APP_ID}.metainfo.xml @ONLY)

install(TARGETS orvanta orvanta-vcam orvanta-devsim RUNTIME DESTINATION ${ORVANTA_PROGRAM_DIR})
# The data as built, without what running the program from the build folder left there (its
# settings, the language choice, the error log), readable by every user: profile files the program
# wrote there are its owner's only. The program reads its data beside its executable, so each data
# folder has a link there: the data stays where architecture-independent files belong, and the
# program finds it as in the build folder.
file(RELATIVE_PATH ORVANTA_PROGRAM_TO_DATA ${CMAKE_INSTALL_PREFIX}/${ORVANTA_PROGRAM_DIR}
     ${CMAKE_INSTALL_PREFIX}/${ORVANTA_DATA_DIR})
foreach(dir Config Language DevSkin Tips Help sound DevFile)
  install(DIRECTORY ${ORVANTA_BIN_DIR}/${dir} DESTINATION ${ORVANTA_DATA_DIR}
          FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ
          PATTERN Setting.dat EXCLUDE PATTERN setting.dat EXCLUDE PATTERN mobiledevice.lnk EXCLUDE)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ORVANTA_PROGRAM_DIR}/${dir}\")
    file(CREATE_LINK \"${ORVANTA_PROGRAM_TO_DATA}/${dir}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link}\")")
endforeach()

# The commands in bin are links into the program folder, which the program finds through its own
# executable.
file(RELATIVE_PATH ORVANTA_BIN_TO_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${ORVANTA_PROGRAM_DIR})
foreach(command orvanta orvanta-vcam orvanta-devsim)
  install(CODE "
    set(bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bin}\")
    file(CREATE_LINK \"${ORVANTA_BIN_TO_PROGRAM}/${command}\" \"\${bin}/${command}\" SYMBOLIC)
    message(STATUS \"Installing: \${bin}/${command}\")")
endforeach()

# The installed entry names the command below the prefix given to `cmake --install`.
install(CODE "
  set(ORVANTA_EXEC \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/orvanta\")
  set(entry \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${ORVANTA_APP_ID}.desktop\")
  configure_file(\"${PROJECT_SOURCE_DIR}/res/desktop/${ORVANTA_APP_ID}.desktop.in\" \"\${entry}\" @ONLY)
  message(STATUS \"Installing: \${entry}\")")
install(FILES ${CMAKE_BINARY_DIR}/desktop/${ORVANTA_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/res/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${PROJECT_SOURCE_DIR}/res/man/orvanta.1 ${PROJECT_SOURCE_DIR}/res/man/orvanta-vcam.1
              ${PROJECT_SOURCE_DIR}/res/man/orvanta-devsim.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_SOURCE_DIR}/res/completion/orvanta
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
