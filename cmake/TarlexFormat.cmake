# format: applies clang-format (the root .clang-format) to every tracked .cpp and .h.
# format-check: fails, naming the files, when one of them differs from clang-format's output.
# The file list is read from git when the target runs, so new files count without a new
# configure.
find_program(CLANG_FORMAT_PROGRAM clang-format)
find_package(Git QUIET)
if(CLANG_FORMAT_PROGRAM AND GIT_EXECUTABLE)
    add_custom_target(format
        COMMAND sh -c "\"$0\" -C \"$1\" ls-files -z -- '*.cpp' '*.h' | (cd \"$1\" && xargs -0 \"$2\" -i)"
            "${GIT_EXECUTABLE}" "${PROJECT_SOURCE_DIR}" "${CLANG_FORMAT_PROGRAM}"
        COMMENT "Formatting the tracked sources with clang-format"
        VERBATIM)
    add_custom_target(format-check
        COMMAND sh -c "\"$0\" -C \"$1\" ls-files -z -- '*.cpp' '*.h' | (cd \"$1\" && xargs -0 \"$2\" --dry-run -Werror)"
            "${GIT_EXECUTABLE}" "${PROJECT_SOURCE_DIR}" "${CLANG_FORMAT_PROGRAM}"
        COMMENT "Checking the tracked sources against clang-format"
        VERBATIM)
endif()
