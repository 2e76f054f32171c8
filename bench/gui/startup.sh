#!/bin/sh
# bench/gui/startup.sh BUILD_DIR [runs]: the start-up benchmark offscreen and
# then on an X display: the one DISPLAY names when it is set, else a virtual
# one of its own (Xvfb, no window manager).
set -u
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [runs]" >&2; exit 2; }
bench=$1/bench/gui/veltrik_startup_bench
shift
status=0
QT_QPA_PLATFORM=offscreen "$bench" "$@" || status=1

if [ -n "${DISPLAY:-}" ]; then
  echo "X display $DISPLAY"
  QT_QPA_PLATFORM=xcb "$bench" "$@" || status=1
  exit "$status"
fi
command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb missing: the X run is skipped"; exit "$status"; }
work=$(mktemp -d) || exit 1
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
i=0
while [ ! -s "$work/display" ]; do
  i=$((i + 1))
  [ "$i" -le 100 ] && kill -0 "$xvfb" 2>/dev/null || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
  sleep 0.1
done
DISPLAY=":$(head -n 1 "$work/display")" XDG_RUNTIME_DIR="$work" QT_QPA_PLATFORM=xcb "$bench" "$@" || status=1
exit "$status"
