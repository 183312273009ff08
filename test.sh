#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through ctest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/setup.sh"
export QT_QPA_PLATFORM=offscreen
cd "${TARLEX_BUILD_DIR:-$root/build}"
# A test that hangs fails on its own after 15 minutes instead of holding the whole run until
# CI gives up on it, so the log names the test.
ctest --output-on-failure --parallel "$(nproc)" --timeout 900 "$@"
