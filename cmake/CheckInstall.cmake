# cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder> -P CheckInstall.cmake
# Installs the build under PREFIX and checks that the menu entry starts the installed
# program and names the installed icon.
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} RESULT_VARIABLE installed OUTPUT_QUIET)
if(NOT installed EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${installed}")
endif()

include(GNUInstallDirs)
set(entry ${PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/dorvik.desktop)
file(STRINGS ${entry} exec REGEX "^Exec=")
file(STRINGS ${entry} icon REGEX "^Icon=")
string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" program "${exec}")
string(REGEX REPLACE "^Icon=" "" iconName "${icon}")
set(binary ${PREFIX}/${CMAKE_INSTALL_BINDIR}/${program})
set(iconFile ${PREFIX}/${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps/${iconName}.svg)
if(NOT program STREQUAL "dorvik" OR NOT EXISTS ${binary} OR IS_DIRECTORY ${binary})
    message(FATAL_ERROR "the entry starts '${program}', not the installed ${binary}")
endif()
file(READ ${binary} head LIMIT 4 HEX)
if(NOT head STREQUAL "7f454c46")
    message(FATAL_ERROR "${binary} is not a program")
endif()
if(NOT EXISTS ${iconFile})
    message(FATAL_ERROR "the entry names the icon '${iconName}', not installed as ${iconFile}")
endif()
