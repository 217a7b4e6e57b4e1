# The Debian package `kelm`: install rules for the three formats and CPack's DEB set-up.
# Included at the end of the root CMakeLists, after KELM_ARTEFACTS_DIR is known.
#
#   /usr/lib/vst3/Kelm.vst3, /usr/lib/lv2/Kelm.lv2   the plug-in bundles as built
#   /usr/bin/kelm                                     the standalone app
#   /usr/share/applications/kelm.desktop, /usr/share/icons/hicolor/scalable/apps/kelm.svg
#   /usr/share/doc/kelm/                              README, copyright, changelog, font licences
#   /usr/share/man/man1/kelm.1.gz                     the app's manual page
#
# Everything is installed as the component `kelm`, and the package holds that component
# alone: JUCE's own install rules (its headers, helpers and CMake files) stay out.
# scripts/package.sh builds the formats and runs cpack. cpack builds nothing itself: the
# package is made from the bundles as they are in KELM_ARTEFACTS_DIR.

set(kelm_component kelm)
set(kelm_doc_dir share/doc/kelm)

install(DIRECTORY "${KELM_ARTEFACTS_DIR}/VST3/Kelm.vst3" DESTINATION lib/vst3
        USE_SOURCE_PERMISSIONS COMPONENT ${kelm_component})
install(DIRECTORY "${KELM_ARTEFACTS_DIR}/LV2/Kelm.lv2" DESTINATION lib/lv2
        USE_SOURCE_PERMISSIONS COMPONENT ${kelm_component})
install(PROGRAMS "${KELM_ARTEFACTS_DIR}/Standalone/Kelm" DESTINATION bin RENAME kelm
        COMPONENT ${kelm_component})

install(FILES "${CMAKE_CURRENT_LIST_DIR}/kelm.desktop" DESTINATION share/applications
        COMPONENT ${kelm_component})
install(FILES "${CMAKE_SOURCE_DIR}/resources/yinyang.svg" DESTINATION share/icons/hicolor/scalable/apps
        RENAME kelm.svg COMPONENT ${kelm_component})

# Debian wants the changelog and the manual page compressed, with no time stamp in the
# gzip header (so the package is the same from one build to the next).
set(kelm_packaging_out "${CMAKE_BINARY_DIR}/packaging")
set(kelm_gzipped_docs)
foreach(doc changelog kelm.1)
    set(out "${kelm_packaging_out}/${doc}.gz")
    add_custom_command(OUTPUT "${out}"
        COMMAND ${CMAKE_COMMAND} -E make_directory "${kelm_packaging_out}"
        COMMAND gzip -9 -n -c "${CMAKE_CURRENT_LIST_DIR}/${doc}" > "${out}"
        DEPENDS "${CMAKE_CURRENT_LIST_DIR}/${doc}"
        VERBATIM)
    list(APPEND kelm_gzipped_docs "${out}")
endforeach()
add_custom_target(kelm_package_docs ALL DEPENDS ${kelm_gzipped_docs})
install(FILES "${kelm_packaging_out}/changelog.gz" DESTINATION ${kelm_doc_dir} COMPONENT ${kelm_component})
install(FILES "${kelm_packaging_out}/kelm.1.gz" DESTINATION share/man/man1 COMPONENT ${kelm_component})

get_property(kelm_licence_files GLOBAL PROPERTY KELM_FONT_LICENCE_FILES)
install(FILES ${kelm_licence_files} DESTINATION ${kelm_doc_dir}/licences COMPONENT ${kelm_component})
install(FILES "${CMAKE_SOURCE_DIR}/README.md" "${CMAKE_CURRENT_LIST_DIR}/copyright"
        DESTINATION ${kelm_doc_dir} COMPONENT ${kelm_component})

# The binaries are copied, not installed as targets, so CMake's own stripping does not
# reach them: strip the installed copies when the install asks for it (cpack does).
install(CODE "set(KELM_STRIP \"${CMAKE_STRIP}\")" COMPONENT ${kelm_component})
install(CODE [[
    if(CMAKE_INSTALL_DO_STRIP)
        set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
        file(GLOB_RECURSE binaries "${prefix}/lib/vst3/Kelm.vst3/*.so" "${prefix}/lib/lv2/Kelm.lv2/*.so")
        foreach(binary IN LISTS binaries ITEMS "${prefix}/bin/kelm")
            execute_process(COMMAND "${KELM_STRIP}" --strip-unneeded --remove-section=.comment "${binary}"
                            RESULT_VARIABLE failed)
            if(failed)
                message(FATAL_ERROR "could not strip ${binary}")
            endif()
        endforeach()
    endif()]] COMPONENT ${kelm_component})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelm)
set(CPACK_PACKAGE_VERSION "${CMAKE_PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Corvane")
set(CPACK_PACKAGE_CONTACT "Kelm Dev <dev@corvane.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-channel equaliser plug-in (VST3, LV2) and standalone app")
set(CPACK_PACKAGE_DIRECTORY "${CMAKE_BINARY_DIR}/packages")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};Kelm;${kelm_component};/")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Kelm is a two-channel equaliser: two strips (left/right or mid/side), each
with a high-pass, a mid bell and a low-pass or a bass tilt, the bell and a
treble tilt, a mix with level compensation, and delta and polarity modes.
This package holds the VST3 and LV2 plug-ins and the standalone app `kelm`.")
# The libraries the binaries link come from dpkg-shlibdeps; JUCE opens the X11 client
# libraries at run time, so they are named here. JACK is optional (ALSA works alone).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6, libxcursor1, libxinerama1, libxrandr2, libxrender1")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libjack-jackd2-0 | libjack0")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_THREADS 0)

include(CPack)
