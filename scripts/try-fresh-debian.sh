#!/usr/bin/env bash
# Runs the continuous-integration job where a new contributor starts: a fresh
# minimal Debian 12 with nothing but git and ca-certificates, as root, with no
# locale configured.
#   1. makes a minimal bookworm system (debootstrap --variant=minbase, kept in
#      build/try-fresh-debian/base for the next run, copied fresh every run),
#      with the security and updates suites that an installed Debian has;
#   2. there: apt-get install git ca-certificates;
#   3. clones this repository into /root/ci/simps and checks out COMMIT (by
#      default HEAD), with a copy of the shared folder (SIMPS_SHARED, by default
#      /work/shared) beside it in /root/ci/shared, as the CI machine has it;
#   4. runs .ci/run there, as root, with /proc, /sys, /dev, /dev/pts and
#      /dev/shm mounted, in an environment without LANG or LC_* variables.
# Everything goes to the terminal and to build/try-fresh-debian/run.log. The
# root is removed after a run that passes and kept after one that fails (the
# next run replaces it); the mounts go on every way out.
# Needs root (chroot, mounts), debootstrap and the Debian mirror of apt's
# sources; downloads every package the test command installs. Not part of the
# tests.
# Usage: scripts/try-fresh-debian.sh [COMMIT]
set -euo pipefail
cd "$(dirname "$0")/.."
me=try-fresh-debian
repo=$PWD
work=$repo/build/$me
root=$work/root
log=$work/run.log
shared=${SIMPS_SHARED:-/work/shared}

[ "$(id -u)" -eq 0 ] || { echo "$me: run as root (chroot and mounts)" >&2; exit 1; }
for tool in debootstrap chroot git mount umount findmnt; do
    command -v "$tool" >/dev/null || { echo "$me: needs $tool" >&2; exit 1; }
done
commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")
gitdir=$(cd "$(git rev-parse --git-common-dir)" && pwd)

source scripts/debian-root.sh
mirror=$(debian_mirror)

mkdir -p "$work"
exec > >(tee "$log") 2>&1

cleanup() {
    local status=$? pid
    # What the run left running inside the root keeps its mounts busy.
    for pid in $(ls /proc | grep -E '^[0-9]+$'); do
        [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -9 "$pid" 2>/dev/null
    done
    unmount_all
    if findmnt -rn -o TARGET | grep -q "^$root/"; then
        echo "$me: still mounted under $root:" >&2
        findmnt -rn -o TARGET | grep "^$root/" >&2
    elif [ "$status" -eq 0 ] && [ -d "$root" ]; then
        rm -rf "$root"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP
# Only PATH, HOME and TERM: no LANG, no LC_*.
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
                   HOME=/root TERM=dumb "$@"; }
elapsed() { local s=$((SECONDS - $1)); printf '%d min %02d s' $((s / 60)) $((s % 60)); }

started=$SECONDS
echo "== a fresh minimal Debian 12 (mirror $mirror), commit $commit"
echo "host: Linux $(uname -r); $(scripts/cpu-model.sh)"
fresh_root "$mirror"
security=${mirror%/debian*}/debian-security
[ "$security" != "$mirror" ] || security=http://deb.debian.org/debian-security
cat >"$root/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF
mount_into "$root/proc" -t proc proc
mount_into "$root/sys" -t sysfs sysfs
mount_into "$root/dev" --bind /dev
mount_into "$root/dev/pts" --bind /dev/pts
mount_into "$root/dev/shm" -t tmpfs -o mode=1777,nosuid,nodev shm
echo "locale: $(in_root sh -c 'ls /usr/lib/locale; env | grep -E "^(LANG|LC_)" || echo "no LANG or LC_*"' | tr '\n' ' ')"
echo "   ($(elapsed "$started"))"

step=$SECONDS
echo "== apt-get install git ca-certificates"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq git ca-certificates >/dev/null
echo "$(in_root dpkg-query -W -f='${Package}\n' | wc -l) packages"
echo "   ($(elapsed "$step"))"

step=$SECONDS
echo "== clone into /root/ci/simps, $shared beside it"
mount_into "$root/mnt/origin" --bind -o ro "$gitdir"
in_root git clone -q --no-local /mnt/origin /root/ci/simps
in_root git -C /root/ci/simps checkout -q --detach "$commit"
umount "$root/mnt/origin"
unset 'mounts[${#mounts[@]}-1]'
if [ -d "$shared" ]; then
    cp -a "$shared" "$root/root/ci/shared"
else
    echo "$me: no $shared to place beside the clone"
fi
in_root git -C /root/ci/simps log -1 --format='%h %s'
echo "   ($(elapsed "$step"))"

step=$SECONDS
echo "== .ci/run in the fresh root, as root"
# In the background, so that a signal to this script ends the wait (and the
# clean-up ends the run).
in_root sh -c 'cd /root/ci/simps && .ci/run' </dev/null &
status=0
wait $! || status=$?
echo "== .ci/run ended with exit status $status after $(elapsed "$step"); whole run $(elapsed "$started")"
[ "$status" -eq 0 ] || { echo "$me: failed; the root stays in $root; log $log"; exit 1; }
echo "$me: ok; log $log"
