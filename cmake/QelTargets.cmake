# qel_library(<target> [STATIC] SOURCES ... [DEPS ...] [PKG ...])
# A library whose public headers are included by their path from the
# repository root: static, or shared with QEL_SHARED_LIBS (STATIC: always
# static, for the tests' own support code, which links GoogleTest and must
# not hold a second copy of it). PKG names pkg-config modules used privately.
function(qel_library target)
    cmake_parse_arguments(ARG "STATIC" "" "SOURCES;DEPS;PRIVATE_DEPS;PKG" ${ARGN})
    set(type STATIC)
    if(QEL_SHARED_LIBS AND NOT ARG_STATIC)
        set(type SHARED)
    endif()
    add_library(${target} ${type} ${ARG_SOURCES})
    # A shared library names every library it calls into: a dependency left
    # out fails here, as it would in the static build's programs.
    if(type STREQUAL "SHARED")
        target_link_options(${target} PRIVATE -Wl,--no-undefined)
    endif()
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

# qel_test(<target> SOURCES ... DEPS ... [SHARDS n] [ALONE filter...] [COST seconds] [REST_COST seconds])
# One GoogleTest executable per library target. ctest runs each binary whole
# (or in n shards), not one process per test case: every process pays the
# sanitizer start-up, the leak check and the font set-up, which would dominate
# the suite's time. A failing case is named in gtest's own output.
# - ALONE: gtest filters (`SampleDecks.*`) whose cases are slow enough to run
#   as ctest entries of their own (<target>.SampleDecks), beside the shards of
#   the rest, instead of making one shard as long as themselves.
# - COST: what one whole run of the binary takes in the sanitizer build, in
#   seconds. ctest starts the costliest entries first; a fresh clone has no
#   timing data of its own, and a long entry started last would run alone
#   at the end while the other cores idle. With ALONE, COST is that of the
#   ALONE entries and REST_COST that of the rest (quick when not given).
#   The window tests and the fuzz replay give theirs too: on two cores the
#   longest entries must start first, or one runs alone at the end.
function(qel_test target)
    cmake_parse_arguments(ARG "" "SHARDS;COST;REST_COST" "SOURCES;DEPS;ALONE" ${ARGN})
    add_executable(${target} ${ARG_SOURCES})
    qel_test_slots_at_end()
    # Larger unity batches for the tests (QEL_TEST_UNITY_BATCH_SIZE): their
    # sources share most headers and GoogleTest's inline code, and one batch
    # of sixteen compiles in a fifth less time than two of eight.
    set_target_properties(${target} PROPERTIES QEL_UNITY_BATCH_SIZE ${QEL_TEST_UNITY_BATCH_SIZE})
    target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE QEL_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
    if(NOT ARG_SHARDS)
        set(ARG_SHARDS 1)
    endif()
    if(NOT ARG_COST)
        set(ARG_COST 1)
    endif()
    set(environment "QEL_DATA_DIR=${QEL_DATA_DIR}" ${QEL_TEST_ENVIRONMENT})
    set(rest "")
    if(ARG_ALONE)
        foreach(filter IN LISTS ARG_ALONE)
            string(REGEX REPLACE "[^A-Za-z0-9_]" "" name "${filter}")
            add_test(NAME ${target}.${name} COMMAND ${target} --gtest_brief=1 "--gtest_filter=${filter}")
            set_tests_properties(${target}.${name} PROPERTIES ENVIRONMENT "${environment}" COST ${ARG_COST})
        endforeach()
        list(JOIN ARG_ALONE ":" filters)
        set(rest "--gtest_filter=-${filters}")
        set(ARG_COST 1)
        if(ARG_REST_COST)
            set(ARG_COST ${ARG_REST_COST})
        endif()
    endif()
    if(ARG_SHARDS EQUAL 1)
        add_test(NAME ${target} COMMAND ${target} --gtest_brief=1 ${rest})
        set_tests_properties(${target} PROPERTIES ENVIRONMENT "${environment}" COST ${ARG_COST})
    else()
        math(EXPR last "${ARG_SHARDS} - 1")
        math(EXPR cost "${ARG_COST} / ${ARG_SHARDS}")
        foreach(i RANGE ${last})
            add_test(NAME ${target}.${i} COMMAND ${target} --gtest_brief=1 ${rest})
            set_tests_properties(${target}.${i} PROPERTIES COST ${cost} ENVIRONMENT
                "${environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${i}")
        endforeach()
    endif()
endfunction()

# ctest's slots: scripts/test.sh runs ctest with two slots a job. A test
# that keeps a processor busy for most of its run (every GoogleTest program,
# the fuzz replay, most display tests) takes two, so that no more of them
# run at once than there are jobs. The display tests of QEL_WAITING_TESTS
# spend most of their run waiting for what the program shows on the display:
# in the sanitizer build they keep a processor busy for less than half of
# their run (their own and the program's processes together), and they take
# one slot, running beside a busy test in the processor time it leaves. On
# two jobs, two busy tests, or one busy test and two waiting ones, or four
# waiting ones run at once.
set(QEL_WAITING_TESTS
    customize_menu_window customize_window pane_stack_window status_bar_window menubar_window toolbar_window
    toolbox_window open_dialog_window show_window show_menu)

# qel_test_slots(): the slots of every test of the current folder, as above.
function(qel_test_slots)
    get_property(tests DIRECTORY PROPERTY TESTS)
    foreach(test IN LISTS tests)
        if(NOT test IN_LIST QEL_WAITING_TESTS)
            set_tests_properties(${test} PROPERTIES PROCESSORS 2)
        endif()
    endforeach()
endfunction()

# qel_test_slots_at_end(): qel_test_slots() once the current folder has made
# all its tests.
function(qel_test_slots_at_end)
    get_property(deferred DIRECTORY PROPERTY QEL_TEST_SLOTS_DEFERRED)
    if(NOT deferred)
        set_property(DIRECTORY PROPERTY QEL_TEST_SLOTS_DEFERRED ON)
        cmake_language(DEFER CALL qel_test_slots)
    endif()
endfunction()

# The targets of a folder and of the folders below it.
function(qel_collect_targets dir out)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        qel_collect_targets("${sub}" more)
        list(APPEND targets ${more})
    endforeach()
    set(${out} ${targets} PARENT_SCOPE)
endfunction()

# qel_unity_checks(): before any target of several C++ sources compiles, run
# cmake/unitycheck.py over its sources (again whenever one of them or a
# header they include changes). A name kept file-local in two of them, a
# file-local name that a namespace another source brings in whole
# (`using namespace`) declares too, or a macro a source leaves defined, stops
# the build with the names and files: in a unity build such a clash can
# compile and call the wrong function, and it shows in whichever batch the
# two files happen to meet. One run checks every target (a list of the
# targets and their sources, written here): each file is read once, where a
# run per target read the common headers again for each of some eighty
# targets, and Python started as many times.
function(qel_unity_checks)
    find_package(Python3 REQUIRED COMPONENTS Interpreter)
    set(script "${PROJECT_SOURCE_DIR}/cmake/unitycheck.py")
    qel_collect_targets("${PROJECT_SOURCE_DIR}" targets)
    set(checked "")
    set(list "")
    set(all_files "")
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        get_target_property(dir ${target} SOURCE_DIR)
        set(files "")
        foreach(src IN LISTS sources)
            if(src MATCHES "\\$<" OR NOT src MATCHES "\\.(cpp|cc|cxx)$")
                continue()
            endif()
            cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY "${dir}" NORMALIZE OUTPUT_VARIABLE file)
            get_source_file_property(skip "${file}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
            if(EXISTS "${file}" AND NOT skip)
                list(APPEND files "${file}")
            endif()
        endforeach()
        list(LENGTH files count)
        if(count LESS 2)
            continue()
        endif()
        qel_unity_batches(${target} "${files}")
        list(APPEND checked ${target})
        list(APPEND all_files ${files})
        string(APPEND list "${target}\t${files}\n")
    endforeach()
    if(NOT checked)
        return()
    endif()
    list(REMOVE_DUPLICATES all_files)
    # Written only when it changes, so that the check runs again only then
    # (or when a source or a header it read changes).
    set(targets_file "${PROJECT_BINARY_DIR}/unitycheck/targets.txt")
    file(CONFIGURE OUTPUT "${targets_file}" CONTENT "${list}" @ONLY)
    set(stamp "${PROJECT_BINARY_DIR}/unitycheck/all.stamp")
    set(apart "")
    foreach(namespace IN LISTS QEL_UNITY_APART_NAMESPACES)
        list(APPEND apart --apart "${namespace}")
    endforeach()
    add_custom_command(OUTPUT "${stamp}"
        COMMAND "${Python3_EXECUTABLE}" "${script}" --stamp "${stamp}" --depfile "${stamp}.d"
                --root "${PROJECT_SOURCE_DIR}" ${apart} --targets "${targets_file}"
        DEPENDS "${script}" "${targets_file}" ${all_files}
        DEPFILE "${stamp}.d"
        COMMENT "Checking that the sources of each target are unity-safe"
        VERBATIM)
    add_custom_target(qel_unitycheck DEPENDS "${stamp}")
    if(QEL_BUILD_TESTS)
        add_test(NAME unitycheck COMMAND "${Python3_EXECUTABLE}" "${PROJECT_SOURCE_DIR}/cmake/unitycheck_test.py")
    endif()
    foreach(target IN LISTS checked)
        add_dependencies(${target} qel_unitycheck)
    endforeach()
endfunction()

# Namespaces whose names the shape library has too (Brush, Pen, PointF,
# SolidBrush, ImageBrush, Glow ...): a source that brings one in whole at file
# scope (`using namespace Qel::Gdiplus;`) shares its unity batch only with
# sources that bring in the same ones.
set(QEL_UNITY_APART_NAMESPACES "Qel::Gdiplus" "Qel::Shape::Render")

# qel_unity_batches(<target> <sources>): the batches of a unity build, of
# QEL_UNITY_BATCH_SIZE sources at most (the target's property of that name
# when it has one: the test programs'), in source order, are made of sources
# that bring in the same namespaces of QEL_UNITY_APART_NAMESPACES: a
# using-directive reaches the files after it in its batch. A test program's
# sources are spread evenly over the nearest whole number of batches of its
# size (33 sources make two batches of 17 and 16, not a third of one): each
# batch parses GoogleTest and the common headers again, which costs as much
# as compiling several test sources.
function(qel_unity_batches target files)
    get_target_property(unity ${target} UNITY_BUILD)
    if(NOT unity)
        return()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
    get_target_property(size ${target} QEL_UNITY_BATCH_SIZE)
    set(spread ON)
    if(NOT size)
        set(size ${QEL_UNITY_BATCH_SIZE})
        set(spread OFF)
    endif()
    set(signatures "")
    set(index 0)
    foreach(file IN LISTS files)
        file(STRINGS "${file}" lines REGEX "^using namespace [A-Za-z0-9_:]+;")
        set(signature "all")
        foreach(namespace IN LISTS QEL_UNITY_APART_NAMESPACES)
            if("using namespace ${namespace};" IN_LIST lines)
                string(MAKE_C_IDENTIFIER "${namespace}" name)
                string(APPEND signature "_${name}")
            endif()
        endforeach()
        if(NOT DEFINED count_${signature})
            set(count_${signature} 0)
        endif()
        set(signature_${index} ${signature})
        set(place_${index} ${count_${signature}})
        math(EXPR count_${signature} "${count_${signature}} + 1")
        math(EXPR index "${index} + 1")
    endforeach()
    set(index 0)
    foreach(file IN LISTS files)
        set(signature ${signature_${index}})
        set(count ${count_${signature}})
        if(spread)
            math(EXPR batches "(${count} + ${size} / 2) / ${size}")
            if(batches LESS 1)
                set(batches 1)
            endif()
            math(EXPR batch "${place_${index}} * ${batches} / ${count}")
        else()
            math(EXPR batch "${place_${index}} / ${size}")
        endif()
        set_source_files_properties("${file}" TARGET_DIRECTORY ${target} PROPERTIES
                                    UNITY_GROUP "${signature}_${batch}")
        math(EXPR index "${index} + 1")
    endforeach()
endfunction()

# qel_test_gstreamer_environment(<out-var>): the environment that gives every
# test one known set of GStreamer plug-ins, whatever else the machine has: a
# folder of links to the plug-ins the tests use (found in the system's
# plug-in folder, QEL_TEST_GST_PLUGIN_DIR, by default gstreamer-1.0's
# pluginsdir) is the only folder GStreamer scans, and the registry of what it
# found is a file of the build folder. Plug-ins the tests do not use are
# never loaded: some load libraries that keep memory at start (LeakSanitizer
# reports it), others would be picked instead of the ones the tests expect.
# The user's own registry and plug-in folders are left alone.
set(QEL_TEST_GST_PLUGINS
    # GStreamer's own elements, the player (with the subtitle reader it
    # looks for), type finding, the tests' sinks and sources
    coreelements playback subparse typefindfunctions app videotestsrc audiotestsrc autodetect
    # what a player puts between decoder and sink (videoconvertscale is
    # videoconvert and videoscale of older versions)
    videoconvertscale videoconvert videoscale videofilter deinterlace audioconvert audioresample volume
    # the test media's formats: JPEG pictures in AVI, WAV sound
    jpeg avi wavparse wavenc)
function(qel_test_gstreamer_environment out)
    find_package(PkgConfig REQUIRED)
    pkg_get_variable(system_plugins gstreamer-1.0 pluginsdir)
    set(QEL_TEST_GST_PLUGIN_DIR "${system_plugins}" CACHE PATH
        "The folder whose GStreamer plug-ins the tests use (those of QEL_TEST_GST_PLUGINS)")
    set(folder "${PROJECT_BINARY_DIR}/test-gstreamer/plugins")
    file(REMOVE_RECURSE "${folder}")
    file(MAKE_DIRECTORY "${folder}")
    foreach(name IN LISTS QEL_TEST_GST_PLUGINS)
        set(plugin "${QEL_TEST_GST_PLUGIN_DIR}/libgst${name}.so")
        if(EXISTS "${plugin}")
            file(CREATE_LINK "${plugin}" "${folder}/libgst${name}.so" SYMBOLIC)
        endif()
    endforeach()
    set(${out} "GST_PLUGIN_SYSTEM_PATH_1_0=${folder}" "GST_PLUGIN_SYSTEM_PATH=${folder}" "GST_PLUGIN_PATH_1_0="
        "GST_PLUGIN_PATH=" "GST_REGISTRY_1_0=${PROJECT_BINARY_DIR}/test-gstreamer/registry.bin" PARENT_SCOPE)
endfunction()
