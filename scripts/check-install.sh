#!/usr/bin/env bash
# Checks what Simps installs, from a built tree (./dev.sh test runs it after the
# optimised build's tests):
#   scripts/check-install.sh BUILD_DIR
# installs into a temporary prefix and checks the tree, the run path of the
# programs, the desktop entry, the AppStream metadata, the manual pages and the
# bash completion against simps-cli --help, builds the Debian package and runs
# lintian on it, and runs the installed simps-cli on the worked example.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: $0 BUILD_DIR}
build=$(cd "$build" && pwd)

failures=0
fail() { echo "check-install: $*" >&2; failures=$((failures + 1)); }
step() { echo "-- $*"; }

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
step "install into a temporary prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$prefix"/share/metainfo/*.metainfo.xml)
[ -n "$id" ] || { echo "check-install: no AppStream id" >&2; exit 1; }
expected=(
    bin/simps bin/simps-cli
    "share/applications/$id.desktop"
    "share/metainfo/$id.metainfo.xml"
    "share/icons/hicolor/scalable/apps/$id.svg"
    share/man/man1/simps.1.gz share/man/man1/simps-cli.1.gz
    share/bash-completion/completions/simps-cli
    share/doc/simps/copyright share/doc/simps/changelog.gz
)
for size in 16 32 48 64 128 256; do
    expected+=("share/icons/hicolor/${size}x${size}/apps/$id.png")
done

step "the installed tree ($id)"
for file in "${expected[@]}"; do
    [ -f "$prefix/$file" ] || fail "missing $file"
done
unexpected=$(cd "$prefix" && find . -type f | sed 's:^\./::' | sort |
             comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$unexpected" ] || fail "not expected in the tree: $unexpected"
for size in 16 32 48 64 128 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
    [ -f "$png" ] || continue
    # PNG header: the width and height are big-endian words at bytes 16 and 20.
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8}')
    [ "$width $height" = "$size $size" ] || fail "$id.png in ${size}x${size} is $width x $height"
done
for program in simps simps-cli; do
    if readelf -d "$prefix/bin/$program" | grep -Eq '\((RPATH|RUNPATH)\)'; then
        fail "bin/$program carries a run path"
    fi
done

step "desktop entry"
desktop="$prefix/share/applications/$id.desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate: $desktop"
for line in "Exec=simps" "Icon=$id" "Categories=Education;Science;Math;Qt;" "Name=Simps"; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
done
for key in GenericName Comment; do
    grep -q "^$key=." "$desktop" || fail "the desktop entry lacks $key"
done

step "AppStream metadata"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "appstreamcli validate"
grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$prefix/share/metainfo/$id.metainfo.xml" ||
    fail "the metadata does not launch $id.desktop"

step "manual pages"
for page in simps simps-cli; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null) ||
        fail "man cannot format $page(1)"
    [ -z "$warnings" ] || fail "$page(1): $warnings"
done

step "every option of simps-cli --help in its manual page and completion"
page=$(zcat "$prefix/share/man/man1/simps-cli.1.gz" | sed 's/\\-/-/g')
completion="$prefix/share/bash-completion/completions/simps-cli"
options=$("$prefix/bin/simps-cli" --help | grep -oE '(^|[[ |])--?[a-z][a-z-]*' | grep -oE -- '--?[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "simps-cli --help shows no option"
for option in $options; do
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" <<<"$page" || fail "simps-cli(1) does not describe $option"
    grep -qE -- "(^|[^a-z-])$option([^a-z-]|$)" "$completion" || fail "the completion does not offer $option"
done
completions=$(bash -c 'source "$1"; COMP_WORDS=(simps-cli --e); COMP_CWORD=1; _simps_cli; echo "${COMPREPLY[*]}"' \
               bash "$completion")
wanted=$(grep -E -- '^--e' <<<"$options" | sort | tr '\n' ' ')
[ "$(tr ' ' '\n' <<<"$completions" | sort | tr '\n' ' ')" = "$wanted" ] ||
    fail "completing --e offers '$completions', not the options --help shows: $wanted"

step "the installed simps-cli on 1/x over [1, 2], eps 1e-14"
result=$("$prefix/bin/simps-cli" --f 1 --r 1 --eps 1e-14) || fail "simps-cli ended with $?"
[ "$result" = "0.69314718055995" ] || fail "simps-cli printed '$result'"

step "Debian package"
rm -rf "$build/package"
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$build/package" >/dev/null
deb=$(ls "$build"/package/simps_*.deb)
echo "   $(basename "$deb")"
[ "$(dpkg-deb -f "$deb" Section)" = math ] || fail "the package's section is not math"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libc6 libqt6widgets6 libqt6svg6 fonts-liberation2 qt6-qpa-plugins; do
    grep -qE "(^|, )$needed( |,|$)" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done
contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's:^\./:/:' | grep -v '/$')
installed=$(printf '/usr/%s\n' "${expected[@]}" | sort)
[ "$(sort <<<"$contents")" = "$installed" ] || fail "the package holds other files than the install:
$(diff <(sort <<<"$contents") <(echo "$installed") || true)"
lintian --fail-on error "$deb" 2> >(grep -v 'running with root privileges' >&2) || fail "lintian reports errors"

if ((failures)); then
    echo "check-install: $failures failures" >&2
    exit 1
fi
echo "check-install: ok"
