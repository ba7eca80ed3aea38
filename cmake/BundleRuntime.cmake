# Run at install time: copies every shared library the executable and the Qt plugins need into
# lib/ beside them, except the C library's own, which every Linux system has. The desktop plugins
# (FASC_DESKTOP_PLUGINS) are left out of the search: they use the desktop's own libraries (GTK),
# which are not carried, and Qt falls back without them. A stripping install (cpack, or
# `cmake --install --strip`) strips the libraries and plugins too.
file(GET_RUNTIME_DEPENDENCIES
    EXECUTABLES "${FASC_EXECUTABLE}"
    MODULES ${FASC_PLUGINS}
    RESOLVED_DEPENDENCIES_VAR resolved
    UNRESOLVED_DEPENDENCIES_VAR unresolved
    PRE_EXCLUDE_REGEXES
        "^ld-linux" "^libc\\.so" "^libm\\.so" "^libdl\\.so" "^libpthread\\.so" "^librt\\.so"
        "^libresolv\\.so" "^libutil\\.so"
    POST_EXCLUDE_REGEXES "^/lib/ld-linux" "/ld-linux"
)
if(unresolved)
    message(WARNING "Libraries not found for the bundle: ${unresolved}")
endif()
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
foreach(path IN LISTS resolved)
    file(INSTALL "${path}" DESTINATION "${root}/lib" FOLLOW_SYMLINK_CHAIN)
endforeach()

if(CMAKE_INSTALL_DO_STRIP AND FASC_STRIP)
    file(GLOB_RECURSE shipped LIST_DIRECTORIES false "${root}/lib/*" "${root}/plugins/*.so")
    foreach(path IN LISTS shipped)
        if(NOT IS_SYMLINK "${path}")
            execute_process(COMMAND "${FASC_STRIP}" --strip-unneeded "${path}"
                            RESULT_VARIABLE failed)
            if(failed)
                message(FATAL_ERROR "Cannot strip ${path}")
            endif()
        endif()
    endforeach()
endif()
