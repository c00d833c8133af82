# GoogleTest for both builds. Windows tests run under Wine with a sandbox baked into the
# emulator command, so that no test can reach the real home, trash or temporary folder.
if(WIN32)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
    set(SMETKO_SANDBOX ${CMAKE_BINARY_DIR}/sandbox)
    set(WINE_ENV
        HOME=${SMETKO_SANDBOX}/home
        XDG_CONFIG_HOME=${SMETKO_SANDBOX}/home/.config
        XDG_DATA_HOME=${SMETKO_SANDBOX}/home/.local/share
        XDG_CACHE_HOME=${SMETKO_SANDBOX}/home/.cache
        XDG_STATE_HOME=${SMETKO_SANDBOX}/home/.local/state
        XDG_RUNTIME_DIR=${SMETKO_SANDBOX}/run
        TMPDIR=${SMETKO_SANDBOX}/tmp
        WINEPREFIX=${SMETKO_SANDBOX}/wineprefix
        SMETKO_SANDBOX=${SMETKO_SANDBOX}
        WINEARCH=win64
        WINEDEBUG=-all
        "WINEDLLOVERRIDES=mscoree,mshtml=\;winemenubuilder.exe=d")
    set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/env ${WINE_ENV} wine)
else()
    find_package(GTest REQUIRED)
    # CI runs as root, where permission bits bind nothing: each test program also runs once as
    # an ordinary user, so that read-only and unreadable items are tested for real.
    execute_process(COMMAND id -u OUTPUT_VARIABLE SMETKO_CONFIGURING_UID OUTPUT_STRIP_TRAILING_WHITESPACE)
    find_program(SETPRIV setpriv)
    if(SMETKO_CONFIGURING_UID STREQUAL "0" AND SETPRIV)
        set(SMETKO_UNPRIVILEGED_ROOT ${CMAKE_BINARY_DIR}/sandbox-unprivileged)
        file(MAKE_DIRECTORY ${SMETKO_UNPRIVILEGED_ROOT})
        # Open to that user as /tmp is: sticky, so that no one else could swap its folders (the
        # program refuses folders another user could swap on their way).
        execute_process(COMMAND chmod 3777 ${SMETKO_UNPRIVILEGED_ROOT})
        # Only where that user can reach the build tree (not below a private home folder).
        execute_process(COMMAND ${SETPRIV} --reuid=65534 --regid=65534 --clear-groups
                                test -w ${SMETKO_UNPRIVILEGED_ROOT} -a -x ${CMAKE_BINARY_DIR}
                        RESULT_VARIABLE reachable)
        if(NOT reachable EQUAL 0)
            message(STATUS "The build tree is out of an unprivileged user's reach: "
                           "permission tests run as root only")
            unset(SMETKO_UNPRIVILEGED_ROOT)
        endif()
    endif()
endif()
include(GoogleTest)

# smetko_test(NAME SOURCES... [LIBS ...] [NO_MAIN] [PREFIX P]) builds one test program and registers
# its cases, their names after P when given.
function(smetko_test name)
    cmake_parse_arguments(ARG "NO_MAIN" "PREFIX" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_NO_MAIN)
        target_link_libraries(${name} PRIVATE smetko_test_support ${ARG_LIBS} GTest::gtest GTest::gmock)
    else()
        target_link_libraries(${name} PRIVATE smetko_test_support ${ARG_LIBS} GTest::gtest_main GTest::gmock)
    endif()
    if(WIN32)
        set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_CROSSCOMPILING_EMULATOR}")
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                             DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
    else()
        gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
                             TEST_PREFIX "${ARG_PREFIX}" PROPERTIES TIMEOUT 120
                             ENVIRONMENT "SMETKO_TEST_ROOT=${CMAKE_BINARY_DIR}/sandbox")
        if(SMETKO_UNPRIVILEGED_ROOT)
            add_test(NAME ${name}.as_unprivileged_user
                     COMMAND ${SETPRIV} --reuid=65534 --regid=65534 --clear-groups
                             $<TARGET_FILE:${name}> --gtest_brief=1)
            set_tests_properties(${name}.as_unprivileged_user PROPERTIES TIMEOUT 300
                ENVIRONMENT "SMETKO_TEST_ROOT=${SMETKO_UNPRIVILEGED_ROOT}")
        endif()
    endif()
endfunction()
