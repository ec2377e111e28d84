# zumbrel_warnings: the project's warnings, linked PRIVATE by every target it builds (not by
# imported ones), so they never reach a consumer's compile line.
add_library(zumbrel_warnings INTERFACE)
target_compile_options(zumbrel_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow
    -Wnon-virtual-dtor -Woverloaded-virtual -Wextra-semi $<$<BOOL:${ZUMBREL_WERROR}>:-Werror>)

# zumbrel_add_test(NAME [CORE] SOURCES... [LIBS libs...]): one GoogleTest executable, registered
# with CTest. CORE tests link the core and Qt Core only; the others get a QApplication. GoogleTest
# is looked for in tests/, so a build without tests needs none.

function(zumbrel_add_test name)
    cmake_parse_arguments(ARG "CORE" "" "LIBS" ${ARGN})
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    if(ARG_CORE)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} zumbrel_core_test_main GTest::gtest
            zumbrel_warnings)
    else()
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} zumbrel_test_support GTest::gtest
            zumbrel_warnings)
    endif()
    target_compile_definitions(${name} PRIVATE
        ZUMBREL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
        ZUMBREL_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
    # Each case carries its program's name as a label, so a whole program can be left out
    # (ctest -LE '^desktop_tests$'): the case names themselves are the suites'.
    gtest_discover_tests(${name}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${name}
        DISCOVERY_TIMEOUT 60
        DISCOVERY_MODE PRE_TEST)
endfunction()

# zumbrel_add_program(NAME SOURCES...) and zumbrel_add_module(NAME SOURCES...): the programs and
# the modules they load, with the project's warnings. Their own code is compiled with hidden
# symbols: only what it marks for export (a plugin's entry points) leaves the binary.
function(zumbrel_add_program name)
    add_executable(${name} ${ARGN})
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${name} PRIVATE zumbrel_warnings)
endfunction()

function(zumbrel_add_module name)
    add_library(${name} MODULE ${ARGN})
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${name} PRIVATE zumbrel_warnings)
endfunction()
