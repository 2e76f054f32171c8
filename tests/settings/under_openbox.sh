#!/bin/sh
# Runs a Qt test program on a virtual X display managed by openbox, so that
# window states and activation go through a real window manager. Exits 77
# (skipped) when Xvfb or openbox is missing or the display does not come up.
set -u
[ $# -ge 1 ] || { echo "usage: $0 PROGRAM [ARGS...]" >&2; exit 2; }
for tool in Xvfb openbox; do
  command -v "$tool" >/dev/null 2>&1 || { echo "$tool missing: skipped"; exit 77; }
done

work=$(mktemp -d) || exit 1
xvfb=
wm=
finish() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 1' INT TERM

# Xvfb picks a free display and writes its number to file descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
i=0
while [ ! -s "$work/display" ]; do
  i=$((i + 1))
  if [ "$i" -gt 100 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb did not start: skipped"; cat "$work/xvfb.log"; exit 77
  fi
  sleep 0.1
done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

# openbox runs the start-up command once it manages the screen.
openbox --startup "touch $work/ready" >"$work/openbox.log" 2>&1 &
wm=$!
i=0
while [ ! -e "$work/ready" ]; do
  i=$((i + 1))
  if [ "$i" -gt 100 ] || ! kill -0 "$wm" 2>/dev/null; then
    echo "openbox did not start: skipped"; cat "$work/openbox.log"; exit 77
  fi
  sleep 0.1
done

# The X platform plugin loads D-Bus, whose library keeps a buffer until
# exit; that is no leak of the program under test.
printf 'leak:libdbus-1.so\n' >"$work/lsan.supp"
LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
  QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" "$@"
status=$?
exit "$status"
