# qel_library(<target> SOURCES ... [DEPS ...] [PKG ...])
# A static library whose public headers are included by their path from the
# repository root. PKG names pkg-config modules used privately.
function(qel_library target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS;PKG" ${ARGN})
    add_library(${target} STATIC ${ARG_SOURCES})
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    if(ARG_DEPS)
        target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    endif()
    if(ARG_PRIVATE_DEPS)
        target_link_libraries(${target} PRIVATE ${ARG_PRIVATE_DEPS})
    endif()
    if(ARG_PKG)
        find_package(PkgConfig REQUIRED)
        foreach(pkg IN LISTS ARG_PKG)
            string(MAKE_C_IDENTIFIER "QELPKG_${pkg}" var)
            pkg_check_modules(${var} REQUIRED IMPORTED_TARGET ${pkg})
            target_link_libraries(${target} PRIVATE PkgConfig::${var})
        endforeach()
    endif()
endfunction()

# qel_test(<target> SOURCES ... DEPS ...)
# One GoogleTest executable per library target; tests are discovered when
# ctest runs, so building does not execute the binaries.
function(qel_test target)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE QEL_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST
                         PROPERTIES ENVIRONMENT "QEL_DATA_DIR=${QEL_DATA_DIR}")
endfunction()
