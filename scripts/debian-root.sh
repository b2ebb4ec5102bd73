# Shared by the scripts that work in a minimal Debian 12 root of their own
# (try-package.sh, try-fresh-debian.sh); sourced, not run. The script sets
# `me` (its name in messages), `work` (its folder under build/) and `root`
# (where the root goes) first.

# Prints the Debian mirror apt uses here (deb822 sources or the one-line
# format); fails where there is none.
debian_mirror() {
    local mirror
    mirror=$(cat /etc/apt/sources.list.d/*.sources 2>/dev/null |
             sed -n 's/^URIs:[[:space:]]*\(http[^[:space:]]*\/debian\/\{0,1\}\)[[:space:]]*$/\1/p' | head -1)
    [ -n "$mirror" ] || mirror=$(sed -n 's/^deb[[:space:]]\+\(http[^[:space:]]*\/debian\/\{0,1\}\)[[:space:]].*/\1/p' \
                                 /etc/apt/sources.list 2>/dev/null | head -1)
    [ -n "$mirror" ] || { echo "$me: no Debian mirror in apt's sources" >&2; return 1; }
    echo "$mirror"
}

# fresh_root MIRROR: puts a fresh copy of a minimal bookworm system at $root
# (debootstrap --variant=minbase from MIRROR, kept in $work/base for the next
# run), with this machine's resolv.conf.
fresh_root() {
    if [ ! -d "$work/base" ]; then
        rm -rf "$work/base.tmp"
        debootstrap --variant=minbase bookworm "$work/base.tmp" "$1" >"$work/debootstrap.log" 2>&1 ||
            { tail -20 "$work/debootstrap.log" >&2; return 1; }
        mv "$work/base.tmp" "$work/base"
    fi
    if [ -d "$root" ]; then
        if findmnt -rn -o TARGET | grep -q "^$root/"; then
            echo "$me: something is still mounted under $root" >&2
            return 1
        fi
        rm -rf "$root"
    fi
    cp -a "$work/base" "$root"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
}

mounts=()
# mount_into TARGET mount-arguments...: mounts, for unmount_all to undo; a bind
# mount passes nothing back to the host.
mount_into() {
    local target=$1; shift
    mkdir -p "$target"
    mount "$@" "$target"
    mounts+=("$target")
    case " $* " in *" --bind "*) mount --make-rslave "$target" ;; esac
}

# Undoes the mounts of mount_into, the last first.
unmount_all() {
    local i
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" || true
    done
    mounts=()
}
