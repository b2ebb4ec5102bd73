# Sourced by the scripts that take screenshots under Xvfb.
# wait_for_window TITLE: prints the id of the first X window with exactly that
# title once it exists (giving up after 5 s), after letting it paint.
wait_for_window() {
    local id=
    for _ in $(seq 50); do
        id=$(xdotool search --name "^$1\$" 2>/dev/null | head -1) && [ -n "$id" ] && break
        sleep 0.1
    done
    sleep 0.5
    echo "$id"
}
