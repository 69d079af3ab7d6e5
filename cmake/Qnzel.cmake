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

# qnzel_add_test(NAME name COMMAND cmd [args...] [TIMEOUT s])
# Every test runs in its own network namespace (loopback only) with a private /tmp.
function(qnzel_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT" "COMMAND" ${ARGN})
    add_test(NAME ${T_NAME}
        COMMAND ${QNZEL_ISOLATE} --keep ${CMAKE_SOURCE_DIR} --keep ${CMAKE_BINARY_DIR} -- ${T_COMMAND})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QNZEL_SOURCE_DIR=${CMAKE_SOURCE_DIR};QNZEL_BINARY_DIR=${CMAKE_BINARY_DIR};QT_QPA_PLATFORM=offscreen;QT_QUICK_BACKEND=software")
endfunction()
