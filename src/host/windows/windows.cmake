# The Windows program: GUI subsystem, the version resource, icon group 101 and the manifest. The values of the
# version resource are those the application object is given (organisation, application, version), as the
# application library reads them from there.
if(WIN32)
    if(NOT QUORVEL_VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\+([0-9]+)$")
        message(FATAL_ERROR "QUORVEL_VERSION must read major.minor.patch+build, not ${QUORVEL_VERSION}")
    endif()
    set(QUORVEL_VERSION_NUMBERS "${CMAKE_MATCH_1},${CMAKE_MATCH_2},${CMAKE_MATCH_3},${CMAKE_MATCH_4}")
    set(QUORVEL_ICON_FILE "${CMAKE_CURRENT_LIST_DIR}/quorvel.ico")
    configure_file("${CMAKE_CURRENT_LIST_DIR}/quorvel.rc.in" "${CMAKE_CURRENT_BINARY_DIR}/quorvel.rc" @ONLY)
    target_sources(quorvel PRIVATE "${CMAKE_CURRENT_BINARY_DIR}/quorvel.rc"
        "${CMAKE_CURRENT_LIST_DIR}/quorvel.manifest")
    set_target_properties(quorvel PROPERTIES WIN32_EXECUTABLE TRUE)
    # CommandLineToArgvW, GetDpiForMonitor, CoInitializeEx.
    target_link_libraries(quorvel_host PRIVATE shell32 shcore ole32)
endif()
