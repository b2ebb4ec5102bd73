#!/usr/bin/env bash
# simps-cli.exe under wine beside a native simps-cli: for every case below the
# same standard output, standard error and exit status, byte for byte (and the
# same picture file for --plot). The streams are set up by this shell alike for
# both: pipes and files, /dev/full, closed streams.
#   SameAsLinux.sh NATIVE WINE EXE GOLDEN
# NATIVE: simps-cli of a native build; WINE: a command that runs a Windows
# program under wine (its prefix, headless); EXE: simps-cli.exe; GOLDEN: the
# folder of the golden problems. The decimal symbol of wine's user is set to
# "," for the separator cases and put back after.
set -uo pipefail
native=$1 wine=$2 exe=$3 golden=$4
[ -x "$native" ] || { echo "no native simps-cli at $native: build one (./dev.sh test builds build/release)"; exit 1; }
work=$(mktemp -d)
key='HKCU\Control Panel\International'
restore() {
    "$wine" reg add "$key" /v sDecimal /d . /f >/dev/null 2>&1
    rm -rf "$work"
}
trap restore EXIT
export LC_ALL=C
cases=0 failures=0

# run SIDE REDIRECTIONS ARGS...: runs one side with its streams redirected as
# the words of REDIRECTIONS say ("<file", ">file", ">&-").
run() {
    local side=$1 redirections=$2
    shift 2
    local command=("$native")
    [ "$side" = native ] || command=("$wine" "$exe")
    eval '"${command[@]}" "$@"' "$redirections"
}

# same NAME REDIRECTIONS [native ARGS...] -- [windows ARGS...]: both sides,
# output to files unless REDIRECTIONS sends it elsewhere.
same() {
    local name=$1 redirections=$2
    shift 2
    local nativeArgs=() windowsArgs=()
    while (($#)) && [ "$1" != -- ]; do nativeArgs+=("$1"); shift; done
    (($#)) && shift
    windowsArgs=("$@")
    local side args
    for side in native windows; do
        if [ "$side" = native ]; then args=("${nativeArgs[@]}"); else args=("${windowsArgs[@]}"); fi
        local out=">$work/$side.out"
        [[ "$redirections" == *">"* ]] && out=""
        run "$side" "$out 2>$work/$side.err $redirections" "${args[@]}"
        echo $? >"$work/$side.status"
        [ -n "$out" ] || : >"$work/$side.out"
        if [ -e "$work/picture.svg" ]; then mv "$work/picture.svg" "$work/$side.svg"; else : >"$work/$side.svg"; fi
    done
    cases=$((cases + 1))
    local part differ=0
    for part in status out err svg; do
        if ! cmp -s "$work/native.$part" "$work/windows.$part"; then
            differ=1
            echo "DIFFERS: $name: $part"
            diff <(head -c 2000 "$work/native.$part" | od -c | head -20) \
                 <(head -c 2000 "$work/windows.$part" | od -c | head -20) | head -20
        fi
    done
    failures=$((failures + differ))
}

# both NAME REDIRECTIONS ARGS...: the same arguments on both sides.
both() {
    local name=$1 redirections=$2
    shift 2
    same "$name" "$redirections" "$@" -- "$@"
}

printf '' >"$work/empty"
problems=$golden/problems.tsv
printf '0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t\n0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t1e-14\n' >"$work/good.tsv"
printf '0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t\r\n1\t2\t3\n0\t0\t0\t1\t0\t0\t1\t0\t0\t1\t\n# note\n\n0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t0,5\n' \
    >"$work/mixed.tsv"
printf '0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t0,001\n0\t0\t0\t1\t0\t0\t1\t0\t1\t2\t0.5\n' >"$work/comma.tsv"

# The golden problems in batch mode, on 1, 2 and 3 jobs (their exit status is
# 1: some are answered with an error).
both "golden problems" "<$problems" --batch
for jobs in 1 2 3; do both "golden problems, --jobs $jobs" "<$problems" --batch --jobs "$jobs"; done
both "golden problems, --exact" "<$problems" --batch --exact --jobs 2
# Batch exit status.
both "batch of results" "<$work/good.tsv" --batch
both "batch with errors" "<$work/mixed.tsv" --batch
both "empty batch" "<$work/empty" --batch
# One calculation: results, tables, the exact value and its warning, pictures.
both "1/x" "<$work/empty" --f 1 --r 1 --eps 1e-14
both "1/x, --verbose columns" "<$work/empty" --f 1 --r 1 --eps 1e-14 --table --exact
both "a peak, warning" "<$work/empty" --exact --f 1e-6 --q 1 --r -0.6 --t 0.090000000001 --a 0 --b 1
both "a pole hit at n = 4, picture" "<$work/empty" --f 1 --r 1 --t -0.5 --a 0 --b 1 --plot "$work/picture.svg" --table
both "smooth, picture" "<$work/empty" --c 1 --e -2 --f 1 --q 1 --t 1 --a -2 --b 2 --exact --plot "$work/picture.svg"
# Errors and usage.
both "no arguments" "<$work/empty"
both "--help" "<$work/empty" --help
both "--version" "<$work/empty" --version
both "bad number" "<$work/empty" --f 1 --r 1 --b 1e5000
both "bad text" "<$work/empty" --a " 1x "
both "division by zero" "<$work/empty" --f 1 --r 1 --a 0 --b 1
both "overflow" "<$work/empty" --f 1e4932 --t 1e-4932
both "unknown option" "<$work/empty" --g 1
both "missing value" "<$work/empty" --f
both "jobs out of range" "<$work/empty" --batch --jobs 0
both "jobs without batch" "<$work/empty" --jobs 2 --f 1
both "plot into a missing folder" "<$work/empty" --f 1 --r 1 --plot /nonexistent-folder/picture.svg
# Failing streams: a full disk, closed streams.
both "result to a full disk" ">/dev/full <$work/empty" --f 1 --r 1
both "batch to a full disk" ">/dev/full <$work/good.tsv" --batch --jobs 2
both "help to a full disk" ">/dev/full <$work/empty" --help
both "result to a closed output" ">&- <$work/empty" --f 1 --r 1
both "batch to a closed output" ">&- <$work/good.tsv" --batch
# (Not a closed input: wine gives the program a file of its own in the
# place of a closed descriptor 0. cli_tests starts simps-cli.exe without a
# standard input, as Windows does.)
# The separator: --separator on both sides, then the Windows user's decimal
# symbol "," against the same on Linux by --separator.
both "--separator ," "<$work/comma.tsv" --batch --separator ,
"$wine" reg add "$key" /v sDecimal /d , /f >/dev/null 2>&1 || { echo "cannot set wine's decimal symbol"; exit 1; }
same "decimal symbol , (batch)" "<$work/comma.tsv" --batch --separator , -- --batch
same "decimal symbol , (table)" "<$work/empty" --separator , --f 1 --r 1 --eps 0,001 --table \
    -- --f 1 --r 1 --eps 0,001 --table
same "decimal symbol , overridden" "<$work/empty" --separator . --f 1 --r 1 -- --separator . --f 1 --r 1

echo "$((cases - failures)) passed, $failures failed"
((failures == 0))
