# Build conventions shared by every target of the tree.

if(QNZEL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

if(QNZEL_FUZZ)
    # Coverage for libFuzzer in every library the targets link.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Our own code builds with the full warning set (as errors in our own builds);
# third-party headers come in as system headers.
function(qnzel_strict target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
    if(QNZEL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

set(QNZEL_ISOLATE ${CMAKE_SOURCE_DIR}/tests/isolate CACHE INTERNAL "test isolation wrapper")

# qnzel_add_test(NAME name [HOST_COMMAND] COMMAND program [args...] [TIMEOUT s])
# Every test runs in its own network and PID namespaces (loopback only) with a
# private /tmp.
# In a cross build (cmake/toolchain-aarch64-linux-gnu.cmake) the program runs
# under the toolchain's emulator, and QNZEL_EMULATOR tells the test so: it
# starts the tree's own programs through it and skips, with the reason, what
# user-mode emulation cannot do. Timeouts stretch for the slower emulated run.
# HOST_COMMAND: the program is the build machine's own (a script), run as it is.
function(qnzel_add_test)
    cmake_parse_arguments(T "HOST_COMMAND" "NAME;TIMEOUT" "COMMAND" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set(environment "QNZEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};QNZEL_BINARY_DIR=${CMAKE_BINARY_DIR};QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
    set(emulator)
    # A PID namespace of its own for every test: whatever the test started
    # (the service, a scheduler, a simulated printer) ends with it, also when
    # the harness kills it from outside at its time-out; and under emulation,
    # where a process id can go wrong (see EmulatorFixes.c), no signal the
    # test sends reaches anything outside.
    set(isolation --pid)
    if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
        if(NOT T_HOST_COMMAND)
            set(emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
        endif()
        list(APPEND environment "QNZEL_EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
            "QEMU_SET_ENV=LD_PRELOAD=$<TARGET_FILE:qnzelemulatorfixes>")
        math(EXPR T_TIMEOUT "${T_TIMEOUT} * 3")
    endif()
    add_test(NAME ${T_NAME}
        COMMAND ${QNZEL_ISOLATE} --keep ${CMAKE_SOURCE_DIR} --keep ${CMAKE_BINARY_DIR} ${isolation}
            -- ${emulator} ${T_COMMAND})
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${environment}")
endfunction()

# qnzel_test(<folder>.<name> SOURCES file... [LIBS lib...] [QT] [TIMEOUT s] [WRAPPER cmd...]
#            [BUILD_ONLY])
# One test program, run through tests/isolate as the test <folder>.<name>:
# the folder of its sources below tests/ with dots for slashes, and what it
# tests (device.net.snmp_client). The program is test_<folder>_<name>. QT
# gives it a main with a Qt application object (sockets, queued signals,
# translators); otherwise it has GoogleTest's own. WRAPPER runs it under
# another program (umockdev-wrapper). BUILD_ONLY leaves the runs to the
# caller (qnzel_add_test), for a program run in parts.
function(qnzel_test name)
    cmake_parse_arguments(T "QT;BUILD_ONLY" "TIMEOUT" "SOURCES;LIBS;WRAPPER" ${ARGN})
    string(REGEX REPLACE "[.-]" "_" target "test_${name}")
    add_executable(${target} ${T_SOURCES})
    if(T_QT)
        target_link_libraries(${target} PRIVATE ${T_LIBS} qnzelqttestmain)
    else()
        target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest_main)
    endif()
    qnzel_strict(${target})
    if(T_BUILD_ONLY)
        return()
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    qnzel_add_test(NAME ${name} COMMAND ${T_WRAPPER} $<TARGET_FILE:${target}> TIMEOUT ${T_TIMEOUT})
endfunction()
