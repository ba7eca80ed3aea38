# Run at install time: copies every shared library the executable and the Qt plugins need into
# lib/ beside them, except the C library's own, which every Linux system has.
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
set(lib "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib")
foreach(path IN LISTS resolved)
    file(INSTALL "${path}" DESTINATION "${lib}" FOLLOW_SYMLINK_CHAIN)
endforeach()
