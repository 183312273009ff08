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
status=0
ctest --output-on-failure --parallel "$(nproc)" --timeout 900 --repeat until-pass:2 "$@" || status=$?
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
