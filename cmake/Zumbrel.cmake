# zumbrel_add_test(NAME [CORE] SOURCES... [LIBS libs...]): one GoogleTest executable, registered
# with CTest. CORE tests link the core and Qt Core only; the others get a QApplication. GoogleTest
# is looked for in tests/, so a build without tests needs none.

function(zumbrel_add_test name)
    cmake_parse_arguments(ARG "CORE" "" "LIBS" ${ARGN})
    add_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    if(ARG_CORE)
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} zumbrel_core_test_main GTest::gtest)
    else()
        target_link_libraries(${name} PRIVATE ${ARG_LIBS} zumbrel_test_support GTest::gtest)
    endif()
    target_compile_definitions(${name} PRIVATE
        ZUMBREL_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
        ZUMBREL_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
    gtest_discover_tests(${name}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        DISCOVERY_TIMEOUT 60
        DISCOVERY_MODE PRE_TEST)
endfunction()

# zumbrel_set_warnings(DIR): the project's warnings on every target defined in DIR and below.
function(zumbrel_set_warnings dir)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY)$")
            target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                -Wnon-virtual-dtor -Woverloaded-virtual -Wextra-semi
                $<$<BOOL:${ZUMBREL_WERROR}>:-Werror>)
        endif()
    endforeach()
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        zumbrel_set_warnings(${subdir})
    endforeach()
endfunction()
