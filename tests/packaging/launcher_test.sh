#!/bin/sh
# launcher_test.sh LAUNCHER DEFAULT_CURSORS: the launcher makes the user's
# working folder, copies the default cursor files in without overwriting the
# user's, starts the program there with the arguments unchanged and passes
# its exit status on. LAUNCHER starts a stand-in that records its folder and
# arguments in "started.txt" and ends with status 7.
set -u
[ $# -eq 2 ] || { echo "usage: $0 LAUNCHER DEFAULT_CURSORS" >&2; exit 2; }
launcher=$1
defaults=$2
top=$(mktemp -d) || exit 1
trap 'rm -rf "$top"' EXIT
failures=0

fail() {
  echo "FAIL ($case): $*" >&2
  failures=$((failures + 1))
}

# expect_started FOLDER ARG...: the program ran in FOLDER with exactly ARGs,
# and FOLDER holds the default cursor files and "other/".
expect_started() {
  folder=$1
  shift
  [ -f "$folder/started.txt" ] || { fail "no start recorded in $folder"; return; }
  expected=$top/expected
  { (cd "$folder" && pwd); for arg in "$@"; do printf '%s\n' "$arg"; done; } >"$expected"
  cmp -s "$expected" "$folder/started.txt" || fail "folder or arguments differ: $(cat "$folder/started.txt")"
  [ -d "$folder/other" ] || fail "no other/ in $folder"
  for cursor in cursor.anis cursor2.anis move.anis; do
    [ -f "$folder/cur/$cursor" ] || fail "no cur/$cursor in $folder"
  done
}

# run_launcher HOME XDG_DATA_HOME ARG...: runs the launcher from an unrelated
# folder with only these two variables (empty: unset); $status is its exit
# status, its standard error is in $top/stderr.
run_launcher() {
  home=$1 xdg=$2
  shift 2
  (
    cd "$top" || exit 99
    unset HOME XDG_DATA_HOME
    [ -n "$home" ] && HOME=$home && export HOME
    [ -n "$xdg" ] && XDG_DATA_HOME=$xdg && export XDG_DATA_HOME
    exec "$launcher" "$@"
  ) 2>"$top/stderr"
  status=$?
}

case="first start, HOME only"
home="$top/home of 'a' user"
mkdir -p "$home"
run_launcher "$home" "" "two words" '$HOME' "" '*'
[ "$status" -eq 7 ] || fail "exit status $status, not the program's 7"
expect_started "$home/.local/share/veltrik" "two words" '$HOME' "" '*'
for cursor in cursor.anis cursor2.anis move.anis; do
  cmp -s "$defaults/$cursor" "$home/.local/share/veltrik/cur/$cursor" || fail "cur/$cursor is no copy of the default"
done

case="XDG_DATA_HOME wins over HOME"
xdg="$top/data \"home\" \$x"
run_launcher "$home" "$xdg"
[ "$status" -eq 7 ] || fail "exit status $status"
expect_started "$xdg/veltrik"

case="the user's cursor files are kept, missing ones come back"
work="$home/.local/share/veltrik"
printf 'changed by the user\n' >"$work/cur/cursor.anis"
rm "$work/cur/move.anis"
printf 'a line of the user\r\n' >"$work/conf.ini"
rm -f "$work/started.txt"
run_launcher "$home" ""
expect_started "$work"
[ "$(cat "$work/cur/cursor.anis")" = "changed by the user" ] || fail "cur/cursor.anis was overwritten"
cmp -s "$defaults/move.anis" "$work/cur/move.anis" || fail "cur/move.anis did not come back"
printf 'a line of the user\r\n' | cmp -s - "$work/conf.ini" || fail "conf.ini changed"

case="neither HOME nor XDG_DATA_HOME"
run_launcher "" ""
[ "$status" -ne 0 ] && [ "$status" -ne 7 ] || fail "exit status $status, expected a failure of the launcher"
grep -q "HOME" "$top/stderr" || fail "no message naming HOME: $(cat "$top/stderr")"

case="a working folder that cannot be made"
printf 'a file\n' >"$top/blocked"
run_launcher "$home" "$top/blocked"
[ "$status" -ne 0 ] && [ "$status" -ne 7 ] || fail "exit status $status, the program was started"

[ "$failures" -eq 0 ] || exit 1
echo "launcher: all cases passed"
