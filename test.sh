#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "${TARLEX_BUILD_DIR:-$root/build}"
# A test that hangs fails on its own after 15 minutes instead of holding the whole run until
# CI gives up on it, so the log names the test.
# A test that fails is run once more before the run counts it: the walks through every screen
# sign in and wait on a loaded machine, and one of them failing once there says nothing about
# the program; a fault fails both times.
# Most tests wait (for a window, a worker, a loopback server) far more than they compute: three
# at a time per core keep the cores busy, as long as the memory holds them (a screen test takes up
# to about half a gigabyte; 700 MB each leaves room for the rest of the machine).
cores=$(nproc)
memory_mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
jobs=$((cores * 3))
if [[ -n "$memory_mb" && $((memory_mb / 700)) -lt $jobs ]]; then
    jobs=$((memory_mb / 700))
fi
if [[ $jobs -lt 1 ]]; then
    jobs=1
fi
echo "Running the tests $jobs at a time on $cores cores"
tests_started=$SECONDS
status=0
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
ctest --output-on-failure --parallel "$jobs" --timeout 900 --repeat until-pass:2 "$@" 2>&1 | tee "$log" || status=$?
echo "The tests took $((SECONDS - tests_started)) s"
# A test that passed on its second try is named, so that a run that needed the retry says so.
retried=$(grep -E '^[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*(Failed|Timeout|Exception)' "$log" \
    | sed -E 's/^[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+) .*/\1/' | sort -u || true)
if [[ -n "$retried" ]]; then
    echo
    echo "Failed on the first try: $(echo "$retried" | wc -l) test(s)"
    echo "$retried" | sed 's/^/  retried: /'
fi
if [[ $status -ne 0 && -s Testing/Temporary/LastTestsFailed.log ]]; then
    # The failures' own output once more at the very end, where a log cut to its last lines
    # still shows it: the last lines of each failed test (a crash prints its stacks there).
    while IFS=: read -r _ name; do
        echo
        echo "=== the end of the output of ${name}"
        awk -v name="$name" '
            $0 ~ /^[0-9]+\/[0-9]+ Test: / { inside = (substr($0, index($0, "Test: ") + 6) == name) }
            inside && /^<end of output>$/ { inside = 0 }
            inside { print }
        ' Testing/Temporary/LastTest.log | tail -n 80
    done < Testing/Temporary/LastTestsFailed.log
fi
exit $status
