#!/bin/sh
# launcher_test.sh LAUNCHER DEFAULT_CURSORS CMAKE BUILD_DIR: the launcher makes
# the user's working folder, copies the default cursor files in without
# overwriting the user's, starts the program there with the arguments
# unchanged and passes its exit status on; only a working folder it cannot
# make stops it. LAUNCHER starts a stand-in that records its folder and
# arguments in "started.txt" and ends with status 7. The tree that
# "CMAKE --install BUILD_DIR --prefix P" installs starts the programs below P,
# also when moved or started through a link.
set -u
[ $# -eq 4 ] || { echo "usage: $0 LAUNCHER DEFAULT_CURSORS CMAKE BUILD_DIR" >&2; exit 2; }
staged=$1
defaults=$2
cmake=$3
build=$4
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

# run_with LAUNCHER HOME XDG_DATA_HOME ARG...: runs LAUNCHER from an
# unrelated folder with only these two variables (empty: unset); $status is
# its exit status, its standard error is in $top/stderr.
run_with() {
  launcher=$1 home=$2 xdg=$3
  shift 3
  (
    cd "$top" || exit 99
    unset HOME XDG_DATA_HOME
    [ -n "$home" ] && HOME=$home && export HOME
    [ -n "$xdg" ] && XDG_DATA_HOME=$xdg && export XDG_DATA_HOME
    exec "$launcher" "$@"
  ) 2>"$top/stderr"
  status=$?
}

# run_launcher HOME XDG_DATA_HOME ARG...: the same with the staged launcher.
run_launcher() { run_with "$staged" "$@"; }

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

case="a relative XDG_DATA_HOME is ignored"
other_home="$top/other home"
mkdir -p "$other_home"
run_launcher "$other_home" "relative data"
[ "$status" -eq 7 ] || fail "exit status $status"
expect_started "$other_home/.local/share/veltrik"
[ ! -e "$top/relative data" ] || fail "working folder made below the folder the launcher was started from"

# What only the cursor swap or the updater needs does not keep the program
# from starting; the reason goes to standard error.
for blocked in cur other; do
  case="a file in the place of $blocked/"
  work="$top/home without $blocked/.local/share/veltrik"
  mkdir -p "$work"
  printf 'a file\n' >"$work/$blocked"
  run_launcher "$top/home without $blocked" ""
  [ "$status" -eq 7 ] || fail "exit status $status, the program was not started: $(cat "$top/stderr")"
  [ -f "$work/started.txt" ] || fail "no start recorded"
  grep -q "$blocked" "$top/stderr" || fail "no message naming $blocked: $(cat "$top/stderr")"
  [ "$blocked" = cur ] || cmp -s "$defaults/move.anis" "$work/cur/move.anis" || fail "cur/move.anis not copied"
done

# A cur/ or other/ that links out of the working folder is not followed:
# nothing is copied or made through it, the reason goes to standard error,
# and the program starts. A link to a folder inside the working folder is.
for linked in cur other; do
  case="$linked/ a symbolic link out of the working folder"
  home="$top/home with $linked linked out"
  work="$home/.local/share/veltrik"
  outside="$top/outside for $linked"
  mkdir -p "$work" "$outside"
  ln -s "$outside" "$work/$linked"
  run_launcher "$home" ""
  [ "$status" -eq 7 ] || fail "exit status $status, the program was not started: $(cat "$top/stderr")"
  [ -f "$work/started.txt" ] || fail "no start recorded"
  grep -q "$linked.*symbolic link" "$top/stderr" || fail "no message naming $linked: $(cat "$top/stderr")"
  [ -z "$(ls -A "$outside")" ] || fail "written outside: $(ls -A "$outside")"
  [ -L "$work/$linked" ] || fail "the link $linked was replaced"
  [ "$linked" = cur ] || cmp -s "$defaults/move.anis" "$work/cur/move.anis" || fail "cur/move.anis not copied"
  [ "$linked" = other ] || [ -d "$work/other" ] || fail "no other/"

  case="$linked/ a dangling symbolic link out of the working folder"
  rm -rf "$outside" "$work/started.txt"
  run_launcher "$home" ""
  [ "$status" -eq 7 ] || fail "exit status $status: $(cat "$top/stderr")"
  grep -q "$linked.*symbolic link" "$top/stderr" || fail "no message naming $linked: $(cat "$top/stderr")"
  [ ! -e "$outside" ] || fail "the link's target was made"
done

case="cur/ a symbolic link to a folder inside the working folder"
home="$top/home with cur linked inside"
work="$home/.local/share/veltrik"
mkdir -p "$work/cursors"
ln -s cursors "$work/cur"
run_launcher "$home" ""
[ "$status" -eq 7 ] || fail "exit status $status: $(cat "$top/stderr")"
expect_started "$work"
cmp -s "$defaults/cursor.anis" "$work/cursors/cursor.anis" || fail "the cursors were not copied through the link"
[ ! -s "$top/stderr" ] || fail "a message for a link inside: $(cat "$top/stderr")"

# The installed tree, its window programs replaced by stand-ins that record
# their own path.
stand_in() {
  cat >"$1" <<'END'
#!/bin/sh
printf '%s\n' "$0" >started.txt
exit 7
END
  chmod +x "$1"
}

# expect_installed PREFIX LAUNCHER PROGRAM HOME: PREFIX/bin/LAUNCHER (or the
# link LAUNCHER, when it is a path) started PREFIX/lib/veltrik/PROGRAM with
# the default cursor files of PREFIX.
expect_installed() {
  prefix=$1 program=$3 home=$4
  case $2 in
  */*) launcher=$2 ;;
  *) launcher=$prefix/bin/$2 ;;
  esac
  run_with "$launcher" "$home" ""
  work=$home/.local/share/veltrik
  [ "$status" -eq 7 ] || { fail "exit status $status: $(cat "$top/stderr")"; return; }
  [ "$(cat "$work/started.txt")" -ef "$prefix/lib/veltrik/$program" ] ||
    fail "started $(cat "$work/started.txt"), not $prefix/lib/veltrik/$program"
  for cursor in cursor.anis cursor2.anis move.anis; do
    cmp -s "$prefix/share/veltrik/cur/$cursor" "$work/cur/$cursor" || fail "cur/$cursor is no copy of the prefix's"
  done
}

case="cmake --install --prefix"
prefix="$top/a prefix 'given'/usr"
if "$cmake" --install "$build" --prefix "$prefix" >"$top/install.log" 2>&1; then
  stand_in "$prefix/lib/veltrik/veltrik"
  stand_in "$prefix/lib/veltrik/update"
  expect_installed "$prefix" veltrik veltrik "$top/installed 1"
  expect_installed "$prefix" veltrik-update update "$top/installed 2"

  case="the installed tree moved"
  mv "$top/a prefix 'given'" "$top/moved"
  expect_installed "$top/moved/usr" veltrik veltrik "$top/installed 3"

  case="started through a link"
  mkdir -p "$top/links"
  ln -s "$top/moved/usr/bin/veltrik-update" "$top/links/update it"
  expect_installed "$top/moved/usr" "$top/links/update it" update "$top/installed 4"

  # bash finds a script named bare on the PATH but leaves $0 the bare name.
  case="started as bash NAME from another folder"
  if command -v bash >/dev/null 2>&1; then
    home="$top/installed 5"
    (
      cd "$top" || exit 99
      unset XDG_DATA_HOME
      HOME=$home PATH="$top/moved/usr/bin:$PATH"
      export HOME PATH
      exec bash veltrik-update
    ) 2>"$top/stderr"
    status=$?
    [ "$status" -eq 7 ] || fail "exit status $status: $(cat "$top/stderr")"
    [ "$(cat "$home/.local/share/veltrik/started.txt" 2>/dev/null)" -ef "$top/moved/usr/lib/veltrik/update" ] ||
      fail "did not start the prefix's update"
  fi
else
  fail "install failed: $(cat "$top/install.log")"
fi

[ "$failures" -eq 0 ] || exit 1
echo "launcher: all cases passed"
