# Installation and the Debian package.
#
#   cmake --install <build> [--prefix DIR]     the programs, icons and desktop entries
#   cpack -G DEB   (in <build>)                 vondra_<version>_<arch>.deb, installed under /usr
#
# The three programs live in a folder of their own, <libexec>/vondra, beside the language
# module LangDll.rcc when the build has one: both programs look for their companions (the
# module, the tuner program) in the folder of their own executable, which they read from
# /proc/self/exe with links resolved. <bin> holds relative symbolic links to them, so a
# program started through its link still finds its folder.
#
# Installing builds nothing (CMAKE_SKIP_INSTALL_ALL_DEPENDENCY): build the programs and
# `vondra_install_files` first (a full build does both).

include(GNUInstallDirs)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(VONDRA_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/vondra)
set(VONDRA_DATA_DIR ${CMAKE_INSTALL_DATADIR}/vondra)
set(vondra_programs VondraTV Sigwake vondra-reg vondra-command)

# Sigwake finds the installed autostart entry from its own folder by this relative path.
file(RELATIVE_PATH vondra_data_from_program
     ${CMAKE_INSTALL_FULL_LIBEXECDIR}/vondra ${CMAKE_INSTALL_FULL_DATADIR}/vondra)
target_compile_definitions(vondra_remote PRIVATE
                           VONDRA_DATA_FROM_PROGRAM="${vondra_data_from_program}")

install(TARGETS ${vondra_programs} RUNTIME DESTINATION ${VONDRA_PROGRAM_DIR})
# The language module, once the build makes one; nothing when it does not.
install(FILES ${CMAKE_BINARY_DIR}/bin/LangDll.rcc DESTINATION ${VONDRA_PROGRAM_DIR} OPTIONAL)

# The links of <bin>, made in the build folder and installed as links.
set(vondra_link_dir ${CMAKE_BINARY_DIR}/install-links)
file(MAKE_DIRECTORY ${vondra_link_dir})
file(RELATIVE_PATH vondra_program_from_bin
     ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/vondra)
set(vondra_links)
foreach(program ${vondra_programs})
    file(CREATE_LINK ${vondra_program_from_bin}/${program} ${vondra_link_dir}/${program} SYMBOLIC)
    list(APPEND vondra_links ${vondra_link_dir}/${program})
endforeach()
install(FILES ${vondra_links} DESTINATION ${CMAKE_INSTALL_BINDIR})

# Icons of every size, drawn at build time from the programs' own artwork.
add_executable(make_icons packaging/MakeIcons.cpp)
target_include_directories(make_icons PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(make_icons PRIVATE Qt6::Gui)
set(vondra_icon_dir ${CMAKE_BINARY_DIR}/icons/hicolor)
set(vondra_tuner_picture ${CMAKE_SOURCE_DIR}/tuner/resources/bitmaps/140.png)
add_custom_command(OUTPUT ${vondra_icon_dir}/48x48/apps/vondratv.png
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${vondra_icon_dir}
                   COMMAND make_icons ${vondra_icon_dir} ${vondra_tuner_picture}
                   DEPENDS make_icons ${vondra_tuner_picture}
                   COMMENT "Drawing the desktop icons")
add_custom_target(vondra_install_files ALL DEPENDS ${vondra_icon_dir}/48x48/apps/vondratv.png)
install(DIRECTORY ${vondra_icon_dir} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The udev rule that lets the user at the seat write /dev/uinput (Sigwake's keys on Wayland).
install(FILES packaging/70-vondra-uinput.rules DESTINATION lib/udev/rules.d)

# Manual pages.
install(FILES ${CMAKE_BINARY_DIR}/man/vondra-command.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

install(FILES packaging/vondratv.desktop packaging/sigwake.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Not in the session's autostart folder: Sigwake copies it there when the user asks.
install(FILES packaging/sigwake-autostart.desktop DESTINATION ${VONDRA_DATA_DIR})

# ---- The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vondra)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vondra developers")
set(CPACK_PACKAGE_CONTACT "Vondra developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "TV tuner viewer with an infrared remote control receiver")
set(CPACK_PACKAGE_DESCRIPTION
    "VondraTV shows, tunes and records an analogue TV capture card (or its built-in virtual \
card) with a control panel drawn like a remote control. Sigwake reads an infrared receiver on \
a serial port and turns the remote's keys into key presses for the tuner. vondra-reg reads and \
writes the settings both programs share; vondra-command sends the running tuner commands from \
a shell.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vondra developers")
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link are found by dpkg-shlibdeps; what they load at run time
# (Qt's X11 platform plugin, GStreamer's elements: the recording formats need FFV1 and AAC from
# gstreamer1.0-libav and x264 from gstreamer1.0-plugins-ugly; the fonts of the Korean texts)
# is listed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), qt6-qpa-plugins, \
libgstreamer1.0-0 (>= 1.22), libgstreamer-plugins-base1.0-0 (>= 1.22), \
gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-plugins-ugly, gstreamer1.0-libav, \
gstreamer1.0-x, gstreamer1.0-alsa, \
libasound2, libsqlite3-0, libx11-6, libxtst6, fonts-noto-cjk")
# Qt's Wayland platform plugin, for a desktop without any X display.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
