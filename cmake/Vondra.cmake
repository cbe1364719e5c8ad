# vondra_test(NAME SOURCES... LIBS ... [X11] [LABELS ...])
# One GoogleTest binary registered with CTest. X11 marks tests that start their own Xvfb
# (tests/support/XvfbServer.h) so the suite can run them without a display of its own.
# QTMAIN gives the binary a main that creates a QApplication (offscreen unless a test says otherwise).
function(vondra_test name)
    cmake_parse_arguments(T "X11;QTMAIN" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
    add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
    if(T_QTMAIN)
        set(main_lib vondra_qt_test_main)
    else()
        set(main_lib GTest::gtest_main)
    endif()
    target_link_libraries(${name} PRIVATE ${T_LIBS} vondra_test_support GTest::gtest GTest::gmock ${main_lib})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set(labels ${T_LABELS})
    if(T_X11)
        list(APPEND labels x11)
    endif()
    set(props TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "VONDRA_BIN_DIR=${CMAKE_BINARY_DIR}/bin;QT_QPA_PLATFORM=offscreen;VONDRA_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
    if(labels)
        list(APPEND props LABELS "${labels}")
    endif()
    # The ThreadSanitizer pass builds only the binaries that hold threaded tests.
    if("threads" IN_LIST labels)
        if(NOT TARGET threads_tests)
            add_custom_target(threads_tests)
        endif()
        add_dependencies(threads_tests ${name})
    endif()
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${props})
endfunction()

# vondra_fuzz(NAME SOURCES... LIBS ...)
# A libFuzzer target (LLVMFuzzerTestOneInput), built only with -DVONDRA_FUZZ=ON (clang; the top
# list file instruments every library for coverage then). Every target joins `fuzz_all` and is
# listed in <build>/fuzz_targets.txt, which scripts/test runs one by one.
function(vondra_fuzz name)
    if(NOT VONDRA_FUZZ)
        return()
    endif()
    cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${F_SOURCES} ${F_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    if(NOT TARGET fuzz_all)
        add_custom_target(fuzz_all)
        file(WRITE ${CMAKE_BINARY_DIR}/fuzz_targets.txt "")
    endif()
    add_dependencies(fuzz_all ${name})
    file(APPEND ${CMAKE_BINARY_DIR}/fuzz_targets.txt "${name}\n")
endfunction()
