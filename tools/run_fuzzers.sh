#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (AddressSanitizer and UBSan on)
# and runs each for a number of seconds from its committed corpus.
#
#   tools/run_fuzzers.sh [seconds per target (60)] [target ...]
#
# TARLEX_FUZZ_BUILD_DIR  the build folder (build-fuzz)
# TARLEX_FUZZ_OUT        where new inputs and findings go (<build folder>/fuzz-out); the
#                        committed corpus is only read
# TARLEX_FUZZ_PARALLEL   targets run at the same time (3)
# TARLEX_BUILD_JOBS      build jobs (3)
#
# Prints one line per target with its executions and what it found; exits 1 when a
# target crashed, leaked or timed out (the input is under <out>/<target>/artifacts/).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="${TARLEX_FUZZ_BUILD_DIR:-$root/build-fuzz}"
out="${TARLEX_FUZZ_OUT:-$build/fuzz-out}"
parallel="${TARLEX_FUZZ_PARALLEL:-3}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in "$root"/tests/fuzz/*_fuzz.cpp; do
        name="$(basename "$source" .cpp)"
        targets+=("${name%_fuzz}")
    done
fi

export CCACHE_BASEDIR="$root"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DTARLEX_FUZZ=ON >/dev/null
cmake --build "$build" --target fuzzers --parallel "${TARLEX_BUILD_JOBS:-3}"

run_one() {
    local name="$1" dir="$out/$1"
    rm -rf "$dir/artifacts"
    mkdir -p "$dir/corpus" "$dir/artifacts"
    # The scratch corpus comes first: libFuzzer writes new inputs only into the first folder.
    local rc=0
    ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
        "$build/tests/fuzz/${name}_fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "$dir/corpus" "$root/tests/fuzz/corpus/$name" \
        >"$dir/log" 2>&1 || rc=$?
    local execs findings
    execs="$(awk '/stat::number_of_executed_units/ { print $2 }' "$dir/log" | tail -n 1)"
    findings="$(cd "$dir/artifacts" && ls | sed 's/-.*//' | sort | uniq -c | awk '{ printf "%s %s ", $1, $2 }')"
    if [ -z "$findings" ] && [ "$rc" -eq 0 ]; then
        printf '%-22s %12s execs  ok\n' "$name" "${execs:-?}"
    else
        printf '%-22s %12s execs  FOUND %s(exit %s, log %s)\n' "$name" "${execs:-?}" "$findings" "$rc" "$dir/log"
        return 1
    fi
}

failed=0
running=0
for name in "${targets[@]}"; do
    if [ ! -x "$build/tests/fuzz/${name}_fuzzer" ]; then
        echo "no fuzz target $name" >&2
        exit 2
    fi
    run_one "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$parallel" ]; then
        wait -n || failed=1
        running=$((running - 1))
    fi
done
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done
exit "$failed"
