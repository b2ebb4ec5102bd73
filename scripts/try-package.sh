#!/usr/bin/env bash
# Installs Simps as an administrator would, on a fresh minimal Debian 12:
#   1. builds the programs without tests and benchmarks (GoogleTest, Qt Test
#      and Google Benchmark hidden from CMake) and their Debian package;
#   2. makes a minimal bookworm system (debootstrap --variant=minbase, kept in
#      build/try-package/base for the next run, copied fresh every run);
#   3. there: apt-get install --no-install-recommends ./simps_*.deb, so the
#      package's own Depends must be enough;
#   4. runs simps-cli from the PATH on 1/x over [1, 2] with eps 1e-14;
#   5. starts simps on a virtual display (Xvfb, 96 DPI) and takes a picture of
#      its window: docs/screenshot-installed.png;
#   6. removes the package again.
# Needs root (chroot, mounts), debootstrap, Xvfb, xdotool and ImageMagick, and
# the Debian mirror of apt's sources. Not part of the tests: it downloads.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD
work=$repo/build/try-package
shot=${1:-docs/screenshot-installed.png}
expected=0.69314718055995

[ "$(id -u)" -eq 0 ] || { echo "try-package: run as root (chroot and mounts)" >&2; exit 1; }
for tool in debootstrap chroot Xvfb xdotool import cpack; do
    command -v "$tool" >/dev/null || { echo "try-package: needs $tool" >&2; exit 1; }
done

me=try-package
root=$work/root
source scripts/debian-root.sh
mirror=$(debian_mirror)

pids=()
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null || true
        wait "${pids[i]}" 2>/dev/null || true
    done
    unmount_all
}
trap cleanup EXIT
in_root() { chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 HOME=/root "$@"; }

echo "== build without tests and benchmarks, and the package"
build=$work/build
cmake --no-warn-unused-cli -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSIMPS_BENCH=OFF \
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
      -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
rm -rf "$build/package"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/package" >/dev/null
deb=$(ls "$build"/package/simps_*.deb)
echo "$(basename "$deb"): $(stat -c %s "$deb") bytes; Depends: $(dpkg-deb -f "$deb" Depends)"

echo "== a fresh minimal Debian 12 (mirror $mirror)"
fresh_root "$mirror"
mount_into "$root/proc" -t proc proc
mount_into "$root/dev" --bind /dev
before=$(in_root dpkg-query -W -f='${Package}\n' | wc -l)

echo "== apt-get install --no-install-recommends ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "/tmp/$(basename "$deb")" >"$work/apt.log" 2>&1 ||
    { tail -30 "$work/apt.log" >&2; exit 1; }
after=$(in_root dpkg-query -W -f='${Package}\n' | wc -l)
echo "installed: simps and $((after - before - 1)) packages it depends on"
in_root dpkg -L simps | grep -E '^/usr/(bin|share/(applications|metainfo|man))/.' | sed 's/^/  /'

echo "== simps-cli from the PATH"
echo "\$ simps-cli --f 1 --r 1 --eps 1e-14"
result=$(in_root sh -c 'cd /tmp && simps-cli --f 1 --r 1 --eps 1e-14')
echo "$result"
[ "$result" = "$expected" ] || { echo "try-package: expected $expected" >&2; exit 1; }

echo "== simps on a virtual display"
displayfile=$work/display
rm -f "$displayfile"
Xvfb -displayfd 3 -screen 0 1280x800x24 -dpi 96 -nolisten tcp 3>"$displayfile" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
display=:$(head -1 "$displayfile")
mount_into "$root/tmp/.X11-unix" --bind /tmp/.X11-unix
chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME=/root DISPLAY="$display" \
    simps >"$work/simps.log" 2>&1 &
simps=$!  # chroot and env run simps in their own place: this is its id
pids+=("$simps")
id=
for _ in $(seq 100); do
    id=$(DISPLAY=$display xdotool search --name '^INTEGRALE-Simpson$' 2>/dev/null | head -1 || true)
    [ -n "$id" ] && break
    kill -0 "$simps" 2>/dev/null || { cat "$work/simps.log" >&2; echo "try-package: simps ended" >&2; exit 1; }
    sleep 0.1
done
[ -n "$id" ] || { echo "try-package: no window appeared" >&2; exit 1; }
sleep 1
DISPLAY=$display import -window "$id" "$repo/$shot"
echo "window: $(DISPLAY=$display xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p'); picture: $shot"
kill "$simps"
wait "$simps" 2>/dev/null || true

echo "== apt-get remove simps"
in_root env DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq simps >>"$work/apt.log" 2>&1
for file in /usr/bin/simps /usr/bin/simps-cli /usr/share/applications/org.simps.Simps.desktop; do
    [ ! -e "$root$file" ] || { echo "try-package: $file is still there" >&2; exit 1; }
done
echo "removed: no simps, simps-cli or desktop entry left"
echo "try-package: ok"
