# Project-wide compile settings carried by one INTERFACE target that every target links,
# plus the helpers that turn a source folder into a layer library or a test executable.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

include(GoogleTest)

add_library(tarlex_settings INTERFACE)
target_compile_options(tarlex_settings INTERFACE
    -Wall -Wextra -Wpedantic -Wold-style-cast -Woverloaded-virtual -Wnon-virtual-dtor
    # g++ 12 reports moved-from std::optional<QString> members in std::sort as
    # "maybe uninitialized"; the warning is known to be spurious there.
    $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
target_compile_definitions(tarlex_settings INTERFACE
    QT_NO_CONTEXTLESS_CONNECT
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_KEYWORDS)

# Sanitizer builds go in a build folder of their own (see the README). UB stops the
# program instead of printing and going on, so that a test that runs into it fails.
option(TARLEX_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
# libFuzzer targets under tests/fuzz (clang only); every library is built with the
# fuzzer's coverage instrumentation and the same sanitizers.
option(TARLEX_FUZZ "Build the libFuzzer targets of tests/fuzz (needs clang)" OFF)
if(TARLEX_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TARLEX_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
endif()
set(TARLEX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
if(TARLEX_SANITIZE OR TARLEX_FUZZ)
    target_compile_options(tarlex_settings INTERFACE ${TARLEX_SANITIZER_FLAGS}
        $<$<BOOL:${TARLEX_FUZZ}>:-fsanitize=fuzzer-no-link>)
    target_link_options(tarlex_settings INTERFACE -fsanitize=address,undefined)
endif()
# What a test run under the sanitizers needs: the stack of a UB report, and a failing
# exit on the first report of either. The GoogleTest executables have them compiled in as
# the sanitizers' default options (a discovered case keeps one variable of its environment
# only); the other tests get them in their environment. Variables set by hand still win.
set(TARLEX_ASAN_OPTIONS "detect_leaks=1:check_initialization_order=1")
set(TARLEX_UBSAN_OPTIONS "print_stacktrace=1:halt_on_error=1")
set(TARLEX_SANITIZER_TEST_ENV)
if(TARLEX_SANITIZE OR TARLEX_FUZZ)
    set(TARLEX_SANITIZER_TEST_ENV "ASAN_OPTIONS=${TARLEX_ASAN_OPTIONS}" "UBSAN_OPTIONS=${TARLEX_UBSAN_OPTIONS}")
endif()

option(TARLEX_PCH "Precompile the common Qt Core, standard library and JSON headers per target" ON)
option(TARLEX_UNITY "Compile the sources of the layers that allow it in unity batches" ON)

# Headers nearly every source of a layer pulls in; precompiled once per target. Widgets
# stay out: the layers that use them add <QWidget> themselves.
set(TARLEX_PCH_HEADERS
    <QByteArray> <QDateTime> <QHash> <QList> <QObject> <QRegularExpression> <QString> <QStringList> <QVariant>
    <algorithm> <cstdint> <functional> <map> <memory> <optional> <set> <string> <utility> <vector>
    <nlohmann/json.hpp>)

# tarlex_use_pch(<target> [<header>...]): the common headers plus the given ones.
# ccache only caches sources compiled against a precompiled header when g++ is told to
# leave the "#pragma GCC pch_preprocess" marker in its preprocessed output, and when its
# sloppiness allows pch_defines and time_macros (set by the launcher in CMakeLists.txt).
function(tarlex_use_pch target)
    if(NOT TARLEX_PCH)
        return()
    endif()
    target_precompile_headers(${target} PRIVATE ${TARLEX_PCH_HEADERS} ${ARGN})
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fpch-preprocess>)
endfunction()

# tarlex_unity_by_folder(<target> <batch size> <depth>): unity batches that never cross a
# folder: the sources below each folder <depth> levels under the checkout (tests/core holds
# tests/core/sale too at depth 2), in path order, are cut into groups of at most <batch size>,
# so that a new file changes only the batches of its own folder. Runs when the calling folder's
# CMakeLists.txt ends, so that SKIP_UNITY_BUILD_INCLUSION set after the target still keeps a
# source out.
function(tarlex_unity_by_folder target batch_size depth)
    if(TARLEX_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
        cmake_language(EVAL CODE
            "cmake_language(DEFER CALL _tarlex_assign_unity_groups ${target} ${batch_size} ${depth})")
    endif()
endfunction()

function(_tarlex_assign_unity_groups target batch_size depth)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set(by_folder)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        get_source_file_property(skip "${source}" SKIP_UNITY_BUILD_INCLUSION)
        if(skip)
            continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" OUTPUT_VARIABLE path)
        cmake_path(GET path PARENT_PATH folder)
        file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${folder}")
        string(REPLACE "/" ";" parts "${folder}")
        list(LENGTH parts part_count)
        if(part_count GREATER depth)
            list(SUBLIST parts 0 ${depth} parts)
        endif()
        list(JOIN parts "/" folder)
        string(MAKE_C_IDENTIFIER "${folder}" key)
        if(NOT DEFINED files_${key})
            list(APPEND by_folder ${key})
        endif()
        list(APPEND files_${key} "${source}")
    endforeach()
    foreach(key IN LISTS by_folder)
        list(SORT files_${key})
        set(label ${key})
        set(index 0)
        set(count 0)
        foreach(source IN LISTS files_${key})
            if(count EQUAL batch_size)
                math(EXPR index "${index} + 1")
                set(count 0)
            endif()
            set_source_files_properties("${source}" PROPERTIES UNITY_GROUP "${label}_${index}")
            math(EXPR count "${count} + 1")
        endforeach()
    endforeach()
endfunction()

# tarlex_include_folder(<target> <folder>...): the include folder of a layer's own headers, as
# TARLEX_INCLUDE_FOLDER: a folder of the build tree that holds only a link to each of the
# layer's source folders (src/<layer> as "<layer>"), so that "<layer>/<path>.h" is found by the
# targets that link the layer and by no other: the link line keeps the layers apart, as the
# layer check does.
function(tarlex_include_folder target)
    set(folder "${CMAKE_BINARY_DIR}/include/${target}")
    file(MAKE_DIRECTORY "${folder}")
    foreach(dir IN LISTS ARGN)
        cmake_path(ABSOLUTE_PATH dir BASE_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}" NORMALIZE OUTPUT_VARIABLE source)
        file(RELATIVE_PATH name "${PROJECT_SOURCE_DIR}/src" "${source}")
        string(REGEX REPLACE "/$" "" name "${name}")
        string(REGEX REPLACE "/.*" "" top "${name}")
        if(NOT top STREQUAL name)
            message(FATAL_ERROR "${target}: ${dir} is not a folder right under src/")
        endif()
        if(NOT IS_SYMLINK "${folder}/${name}")
            file(CREATE_LINK "${source}" "${folder}/${name}" SYMBOLIC)
        endif()
    endforeach()
    set(TARLEX_INCLUDE_FOLDER "${folder}" PARENT_SCOPE)
endfunction()

# tarlex_layer(<target> DIRS <folder>... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [EXTRA_SOURCES ...]
#              [PCH <header>...] [UNITY_BATCH <n>])
# Every .cpp below the folders becomes part of the layer's static library; headers are
# included as "<layer>/<path>.h" from src/. A layer without code yet is an INTERFACE
# target, so that the layers above can already link it. A library goes PUBLIC only when
# the layer's headers include its headers; UNITY_BATCH turns on unity batches of that size.
function(tarlex_layer target)
    cmake_parse_arguments(ARG "" "UNITY_BATCH" "DIRS;PUBLIC_LIBS;PRIVATE_LIBS;EXTRA_SOURCES;PCH" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
        list(APPEND sources ${found})
    endforeach()
    list(APPEND sources ${ARG_EXTRA_SOURCES})
    tarlex_include_folder(${target} ${ARG_DIRS})
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC "${TARLEX_INCLUDE_FOLDER}")
        target_link_libraries(${target} PUBLIC tarlex_settings ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
        tarlex_use_pch(${target} ${ARG_PCH})
        if(ARG_UNITY_BATCH)
            tarlex_unity_by_folder(${target} ${ARG_UNITY_BATCH} 3)
        endif()
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${TARLEX_INCLUDE_FOLDER}")
        target_link_libraries(${target} INTERFACE tarlex_settings ${ARG_PUBLIC_LIBS})
    endif()
endfunction()

# tarlex_test(<target> DIR <folder> LIBS ... [GUI] [PROGRAM] [UNITY_BATCH <n>] [LABEL <label>])
# One GoogleTest executable per layer, with the shared main() (a QCoreApplication, or a
# QApplication and the screen grabs for GUI tests). The sources are every file below the
# folder, its subfolders included. ctest lists each test case on its own: the cases are read
# from the executable when ctest runs (not at build time, so a build never starts a
# QApplication), with the offscreen platform and the label, if any (`ctest -L <label>`). A
# folder without tests yet adds nothing.
function(tarlex_test target)
    cmake_parse_arguments(ARG "GUI;PROGRAM" "DIR;UNITY_BATCH;LABEL" "LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h")
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources} "${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp")
    target_link_libraries(${target} PRIVATE tarlex_settings tarlex_test_support ${ARG_LIBS}
        GTest::gtest GTest::gmock)
    # The code under test keeps the build's optimisation; the test code itself is not
    # optimised: most of a test source's compile time is g++'s optimisation of gtest's and the
    # fixtures' templates, and -O0 compiles the tests in three quarters of the time -O1 took,
    # the suite running as fast. Line tables give the stack of a failure where the build keeps
    # debug information.
    target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O0 -g1> $<$<CONFIG:Release>:-O0>)
    # Exported symbols name the frames of the stack a crashing test prints.
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
    set(pch_extra <gtest/gtest.h>)
    if(ARG_PROGRAM)
        # The program's own start: its fonts, style and filters before the first test.
        target_compile_definitions(${target} PRIVATE TARLEX_TEST_PROGRAM)
    endif()
    if(ARG_GUI)
        target_compile_definitions(${target} PRIVATE TARLEX_TEST_GUI)
        target_sources(${target} PRIVATE "${PROJECT_SOURCE_DIR}/tests/support/screen_grab.cpp"
            "${PROJECT_SOURCE_DIR}/tests/support/screen_walk.cpp")
        target_link_libraries(${target} PRIVATE Qt6::Widgets)
        list(APPEND pch_extra <QWidget>)
    endif()
    tarlex_use_pch(${target} ${pch_extra})
    if(ARG_UNITY_BATCH)
        tarlex_unity_by_folder(${target} ${ARG_UNITY_BATCH} 2)
    endif()
    if(TARLEX_SANITIZE OR TARLEX_FUZZ)
        # For the shared main() alone, which hands them to the sanitizers (a source with
        # definitions of its own stays out of the unity batches).
        set_source_files_properties("${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp" PROPERTIES
            COMPILE_DEFINITIONS "TARLEX_ASAN_OPTIONS=\"${TARLEX_ASAN_OPTIONS}\";TARLEX_UBSAN_OPTIONS=\"${TARLEX_UBSAN_OPTIONS}\"")
    endif()
    # Each property takes one value here: a second variable of a list would be dropped (the
    # output folder and the sanitizers' options are compiled in instead).
    set(test_properties ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    if(ARG_LABEL)
        list(APPEND test_properties LABELS "${ARG_LABEL}")
    endif()
    gtest_discover_tests(${target}
        DISCOVERY_MODE PRE_TEST
        DISCOVERY_TIMEOUT 60
        PROPERTIES ${test_properties})
endfunction()
