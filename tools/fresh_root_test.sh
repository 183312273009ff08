#!/usr/bin/env bash
# Runs ./test.sh as a new machine would: in a fresh Debian 12 root (made with mmdebstrap,
# with no tzdata and no /etc/localtime, like the usual container images), on a clone of
# this checkout's HEAD, inside a private mount namespace. Prints how long the whole run
# took (set-up, a cold build and the tests) and ctest's summary.
#
#   sudo tools/fresh_root_test.sh              # all cores
#   sudo taskset -c 0,1 tools/fresh_root_test.sh   # pinned to two cores, as CI may be
#
# Options: --keep leaves the root in place (its path is printed); --root DIR makes the root
# there instead of a new folder under /var/tmp. Needs root and the Debian package mirrors.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
keep=0
root=""
while [ $# -gt 0 ]; do
    case "$1" in
        --keep) keep=1 ;;
        --root) root="$2"; shift ;;
        *) echo "usage: $0 [--keep] [--root DIR]" >&2; exit 2 ;;
    esac
    shift
done

if [ "$(id -u)" -ne 0 ]; then
    echo "$0 needs root (mmdebstrap, chroot and mounts)" >&2
    exit 2
fi
if ! command -v mmdebstrap >/dev/null; then
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends mmdebstrap
fi

if [ -z "$root" ]; then
    root="$(mktemp -d /var/tmp/tarlex-fresh-root.XXXXXX)"
    rmdir "$root"
fi
log="${root}.log"

cleanup() {
    if [ "$keep" -eq 0 ] && [ -d "$root" ]; then
        rm -rf --one-file-system "$root"
    fi
}
trap cleanup EXIT

echo "Making a fresh Debian 12 root in $root"
mmdebstrap --quiet --variant=apt --include=git,ca-certificates,sudo bookworm "$root"
# The root knows no zone: that is the machine the project must pass on.
rm -f "$root/etc/localtime" "$root/etc/timezone"
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone --quiet --no-local "$repo" "$root/work/tarlex"

echo "Running ./test.sh inside it on $(nproc) cores; the log goes to $log"
start=$(date +%s)
status=0
unshare -m bash -c '
    set -e
    root="$1"
    mount --rbind /dev "$root/dev"
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount -t tmpfs tmpfs "$root/tmp"
    exec chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
        bash -c "cd /work/tarlex && ./test.sh"
' fresh-root "$root" >"$log" 2>&1 || status=$?
end=$(date +%s)

elapsed=$((end - start))
printf 'Set-up, cold build and tests: %d min %02d s on %d cores (exit %d)\n' \
    $((elapsed / 60)) $((elapsed % 60)) "$(nproc)" "$status"
grep -E '^Set-up: |^The tests took |^Running the tests |^Failed on the first try|^  retried: |^[0-9]+% tests passed|^The following tests FAILED|^[[:space:]]+[0-9]+ - ' "$log" \
    || tail -n 30 "$log"
if [ "$keep" -eq 1 ]; then
    echo "The root stays in $root"
fi
exit "$status"
