# Project-wide compile settings carried by one INTERFACE target that every target links,
# plus the helpers that turn a source folder into a layer library or a test executable.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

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

# tarlex_layer(<target> DIRS <folder>... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [EXTRA_SOURCES ...])
# Every .cpp below the folders becomes part of the layer's static library; headers are
# included as "<layer>/<path>.h" from src/. A layer without code yet is an INTERFACE
# target, so that the layers above can already link it.
function(tarlex_layer target)
    cmake_parse_arguments(ARG "" "" "DIRS;PUBLIC_LIBS;PRIVATE_LIBS;EXTRA_SOURCES" ${ARGN})
    set(sources)
    foreach(dir IN LISTS ARG_DIRS)
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
        list(APPEND sources ${found})
    endforeach()
    list(APPEND sources ${ARG_EXTRA_SOURCES})
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${target} PUBLIC tarlex_settings ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${target} INTERFACE tarlex_settings ${ARG_PUBLIC_LIBS})
    endif()
endfunction()

# tarlex_test(<target> DIR <folder> LIBS ... [GUI])
# One GoogleTest executable per layer, with the shared main() (a QCoreApplication, or a
# QApplication for GUI tests); ctest runs it as one test. A folder without tests yet adds
# nothing.
function(tarlex_test target)
    cmake_parse_arguments(ARG "GUI" "DIR" "LIBS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${ARG_DIR}/*.cpp" "${ARG_DIR}/*.h")
    if(NOT sources)
        return()
    endif()
    add_executable(${target} ${sources} "${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp")
    target_link_libraries(${target} PRIVATE tarlex_settings tarlex_test_support ${ARG_LIBS}
        GTest::gtest GTest::gmock)
    if(ARG_GUI)
        target_compile_definitions(${target} PRIVATE TARLEX_TEST_GUI)
        target_link_libraries(${target} PRIVATE Qt6::Widgets)
    endif()
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TARLEX_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
endfunction()
