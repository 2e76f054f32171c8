#!/usr/bin/env bash
# Download throughput and peak memory of the updater's download code next to
# curl's, for one 1 GiB file served from this machine.
#
# It builds nothing. It runs "update-fetch", a driver built with the updater
# (src/updater/qt/FetchMain.cpp), in two ways:
#   - "updater": the updater's window itself on the offscreen platform, doing
#     the start-up check and, on a click on "Update" in the running
#     application, a whole update run of a download list that names the file
#     (labels, progress bar and the 1 ms timer all at work);
#   - "http only": the same HTTP code on the one URL without a window (HEAD,
#     then GET streamed into a temporary file renamed over the target).
# The limits are checked on the first.
# Use a build without sanitizers, for instance:
#
#   cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release
#   cmake --build build/release --target update-fetch update-floor -j4
#   bench/updater/throughput.sh build/release/src/updater/update-fetch
#
# Then the same window on a list of ENTRIES small files of 1 KiB next to one
# curl process fetching the same URLs over one connection, once with a GET
# of each URL and once with the updater's own requests (HEAD, then GET, of
# each), with the ratios of their times.
#
# And the floor of the peak memory: "update-floor", built beside
# update-fetch (src/updater/qt/FloorMain.cpp), shows a bare window of the
# toolkit with the updater's labels and progress bar (no HTTP client, no
# picture, no other library) on the same platform; no window of the updater
# can take less than that.
#
# Environment: SIZE_MIB (default 1024), RUNS (default 3; the best run of
# each client counts), ENTRIES (default 10000; 0 skips the small files),
# WORKDIR (default a new folder below /tmp), SERVER (lighttpd or python;
# default lighttpd when it is installed).
# The server is lighttpd (Debian's package) or else Python's http.server
# (HTTP/1.1, connections kept, no Nagle), on 127.0.0.1, on the port
# VELTRIK_BENCH_PORT when it is set, else a random free one; both clients
# fetch the same files from the same server in alternating runs. Python's
# server takes about 0.3 ms of its own for every request, which is most of
# the time of a small file, and the updater asks twice per file (HEAD, GET):
# against it the small files measure the server more than the clients.
# Limits checked: peak resident memory below 64 MiB, throughput at least 80 %
# of curl's. The exit status is 1 when a limit is missed.
set -euo pipefail

calc() { awk "BEGIN { print $* }"; }
true_that() { awk "BEGIN { exit !($*) }"; }

here=$(cd "$(dirname "$0")" && pwd)
fetch=${1:-$here/../../build/release/src/updater/update-fetch}
size_mib=${SIZE_MIB:-1024}
runs=${RUNS:-3}
entries=${ENTRIES:-10000}
for tool in curl python3 /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 2; }
done
[ -x "$fetch" ] || { echo "update-fetch not found at $fetch (build it first, see the comment at the top)" >&2; exit 2; }
fetch=$(cd "$(dirname "$fetch")" && pwd)/$(basename "$fetch")
floor=$(dirname "$fetch")/update-floor
[ -x "$floor" ] || { echo "update-floor not found beside update-fetch (build it first, see the comment at the top)" >&2; exit 2; }

work=${WORKDIR:-$(mktemp -d /tmp/veltrik-bench.XXXXXX)}
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/srv/veltrik" "$work/out" "$work/win/other"
printf 'bench\r\n' > "$work/srv/veltrik/info.txt"
printf 'big.bin**\r\n' > "$work/srv/veltrik/down.txt"
printf 'db\r\ndata\r\n1\r\n4.0.0\r\n' > "$work/win/conf.ini"
echo "Writing a ${size_mib} MiB file ..."
head -c $((size_mib * 1048576)) /dev/urandom > "$work/srv/veltrik/big.bin"
bytes=$(stat -c %s "$work/srv/veltrik/big.bin")

port=${VELTRIK_BENCH_PORT:-}
case $port in *[!0-9]*) echo "VELTRIK_BENCH_PORT is no port number: $port" >&2; exit 2 ;; esac
[ -n "$port" ] || port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
lighttpd=$(command -v lighttpd || echo /usr/sbin/lighttpd)
server=${SERVER:-}
[ -n "$server" ] || { [ -x "$lighttpd" ] && server=lighttpd || server=python; }
case $server in
lighttpd)
  [ -x "$lighttpd" ] || { echo "lighttpd is not installed (SERVER=python takes Python's server)" >&2; exit 2; }
  # Static files only, every request of a client on its one connection.
  cat > "$work/lighttpd.conf" <<EOF
server.document-root = "$work/srv"
server.bind = "127.0.0.1"
server.port = $port
server.modules = ()
server.errorlog = "$work/lighttpd.log"
server.max-keep-alive-requests = 1000000
server.max-keep-alive-idle = 60
mimetype.assign = ( "" => "application/octet-stream" )
EOF
  "$lighttpd" -D -f "$work/lighttpd.conf" >/dev/null 2>&1 &
  ;;
python)
  # Python's file server, speaking HTTP/1.1 (connections kept) with Nagle's
  # algorithm off, so that small answers on a kept connection do not wait for
  # the client's delayed acknowledgement.
  (cd "$work/srv" && exec python3 -c '
import http.server, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True
    def log_message(self, *args):
        pass
http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler).serve_forever()
' "$port" >/dev/null 2>&1) &
  ;;
*) echo "SERVER is lighttpd or python, not $server" >&2; exit 2 ;;
esac
server_pid=$!
url="http://127.0.0.1:$port/veltrik/big.bin"
for _ in $(seq 50); do curl -sfI "$url" >/dev/null 2>&1 && break; sleep 0.1; done

# run NAME OUTFILE CMD...: wall-clock seconds and peak RSS (KiB) of one download.
run() {
  local name=$1 out=$2; shift 2
  rm -f "$out"
  local t0 t1
  t0=$(date +%s.%N)
  /usr/bin/time -f '%M' -o "$work/time.$name" "$@" >"$work/log.$name" 2>&1 || {
    echo "$name failed:" >&2; cat "$work/log.$name" >&2; exit 1; }
  t1=$(date +%s.%N)
  local got
  got=$(stat -c %s "$out")
  [ "$got" = "$bytes" ] || { echo "$name fetched $got of $bytes bytes" >&2; exit 1; }
  echo "$(calc "$t1 - $t0") $(tail -n 1 "$work/time.$name")"
}

best_curl=0; best_upd=0; best_http=0; peak_upd=0; peak_curl=0; peak_http=0
for i in $(seq "$runs"); do
  read -r s_curl m_curl < <(run curl "$work/out/curl" curl -sf -o "$work/out/curl" "$url")
  rm -f "$work/out/curl"
  # The whole run also fetches info.txt twice and down.txt: a few hundred bytes.
  # The run before recorded the server's version: the update is offered anew.
  printf 'db\r\ndata\r\n1\r\n4.0.0\r\n' > "$work/win/conf.ini"
  read -r s_upd m_upd < <(run updater "$work/win/other/big.bin" \
    env -C "$work/win" QT_QPA_PLATFORM=offscreen "$fetch" --window "http://127.0.0.1:$port/veltrik/")
  rm -f "$work/win/other/big.bin"
  # update-fetch's own count: from the click to the end of the run.
  s_click=$(sed -n 's/.*seconds=\([0-9.]*\).*/\1/p' "$work/log.updater")
  read -r s_http m_http < <(run http "$work/out/http" "$fetch" "$url" "$work/out/http")
  rm -f "$work/out/http"
  r_curl=$(calc "$bytes / 1048576 / $s_curl")
  r_upd=$(calc "$bytes / 1048576 / $s_upd")
  r_http=$(calc "$bytes / 1048576 / $s_http")
  printf 'run %d: curl %.0f MiB/s (%d KiB peak), updater %.0f MiB/s (%d KiB peak; click to done %.0f MiB/s), http only %.0f MiB/s (%d KiB peak)\n' \
    "$i" "$r_curl" "$m_curl" "$r_upd" "$m_upd" "$(calc "$bytes / 1048576 / $s_click")" "$r_http" "$m_http"
  if true_that "$r_curl > $best_curl"; then best_curl=$r_curl; fi
  if true_that "$r_upd > $best_upd"; then best_upd=$r_upd; fi
  if true_that "$r_http > $best_http"; then best_http=$r_http; fi
  if (( m_upd > peak_upd )); then peak_upd=$m_upd; fi
  if (( m_curl > peak_curl )); then peak_curl=$m_curl; fi
  if (( m_http > peak_http )); then peak_http=$m_http; fi
done

# The small files: a list of their own beside the big file's, in a folder of
# its own on the same server.
many_line=
if (( entries > 0 )); then
  mkdir -p "$work/srv/many" "$work/many/other" "$work/out/many"
  printf 'many\r\n' > "$work/srv/many/info.txt"
  printf 'db\r\ndata\r\n1\r\n4.0.0\r\n' > "$work/many/conf.ini"
  python3 - "$work" "$entries" "http://127.0.0.1:$port/many/" <<'PY'
import os, sys
work, n, base = sys.argv[1], int(sys.argv[2]), sys.argv[3]
block = os.urandom(1024)
with open(f"{work}/srv/many/down.txt", "w", newline="") as down, open(f"{work}/many.curl", "w") as cfg, \
        open(f"{work}/many-head.curl", "w") as both:
    for i in range(n):
        name = f"e{i:05d}.bin"
        with open(f"{work}/srv/many/{name}", "wb") as f:
            f.write(block)
        down.write(name + "\r\n")
        cfg.write(f'url = "{base}{name}"\noutput = "{work}/out/many/{name}"\n')
        # The updater's requests: HEAD, then GET; "next" between transfers
        # keeps the connection.
        if i:
            both.write("next\n")
        both.write(f'head\nurl = "{base}{name}"\noutput = "/dev/null"\nnext\n')
        both.write(f'url = "{base}{name}"\noutput = "{work}/out/many/{name}"\n')
PY
  best_many_curl=0; best_many_both=0; best_many_upd=0
  for i in $(seq "$runs"); do
    rm -f "$work"/out/many/*.bin "$work"/many/*.bin
    printf 'db\r\ndata\r\n1\r\n4.0.0\r\n' > "$work/many/conf.ini"
    t0=$(date +%s.%N)
    curl -sf -K "$work/many.curl" || { echo "curl failed on the small files" >&2; exit 1; }
    t1=$(date +%s.%N)
    rm -f "$work"/out/many/*.bin
    curl -sf -K "$work/many-head.curl" || { echo "curl failed on the small files (HEAD and GET)" >&2; exit 1; }
    t2=$(date +%s.%N)
    env -C "$work/many" QT_QPA_PLATFORM=offscreen "$fetch" --window "http://127.0.0.1:$port/many/" >"$work/log.many" 2>&1 || {
      echo "updater failed on the small files:" >&2; cat "$work/log.many" >&2; exit 1; }
    t3=$(date +%s.%N)
    [ "$(ls "$work/many" | grep -c '^e.*\.bin$')" = "$entries" ] || { echo "updater fetched too few small files" >&2; exit 1; }
    s_mc=$(calc "$t1 - $t0"); s_mb=$(calc "$t2 - $t1"); s_mu=$(calc "$t3 - $t2")
    printf 'small files run %d: curl GET %.2f s, curl HEAD+GET %.2f s, updater %.2f s\n' "$i" "$s_mc" "$s_mb" "$s_mu"
    if true_that "$best_many_curl == 0 || $s_mc < $best_many_curl"; then best_many_curl=$s_mc; fi
    if true_that "$best_many_both == 0 || $s_mb < $best_many_both"; then best_many_both=$s_mb; fi
    if true_that "$best_many_upd == 0 || $s_mu < $best_many_upd"; then best_many_upd=$s_mu; fi
  done
  many_line=$(printf '%d files of 1 KiB:   updater %.2f s; curl GET %.2f s, updater / curl %.2f (target at most 1.5); curl HEAD+GET %.2f s, updater / curl %.2f' \
    "$entries" "$best_many_upd" "$best_many_curl" "$(calc "$best_many_upd / $best_many_curl")" \
    "$best_many_both" "$(calc "$best_many_upd / $best_many_both")")
fi

# The floor: a bare window with the same texts, on the same platform.
floor_kib=$(env QT_QPA_PLATFORM=offscreen /usr/bin/time -f '%M' "$floor" 2>&1 >/dev/null | tail -n 1)

ratio=$(calc "100 * $best_upd / $best_curl")
peak_mib=$(calc "$peak_upd / 1024")
echo
printf 'server:             %s\n' "$server"
printf 'file:               %d bytes from %s\n' "$bytes" "$url"
printf 'updater peak memory: %.1f MiB (limit 64 MiB); bare window with its labels: %.1f MiB; curl: %.1f MiB\n' \
  "$peak_mib" "$(calc "$floor_kib / 1024")" "$(calc "$peak_curl / 1024")"
printf 'updater throughput:  %.0f MiB/s (http only: %.0f MiB/s, %.1f MiB peak)\n' "$best_upd" "$best_http" "$(calc "$peak_http / 1024")"
printf 'curl throughput:     %.0f MiB/s\n' "$best_curl"
printf 'updater / curl:      %.0f %% (limit 80 %%, target 100 %%)\n' "$ratio"
printf 'memory updater / curl: %.2f (target at most 1.5); bare window / curl: %.2f; updater / bare window: %.2f\n' \
  "$(calc "$peak_upd / $peak_curl")" "$(calc "$floor_kib / $peak_curl")" "$(calc "$peak_upd / $floor_kib")"
# What the updater takes beyond the bare window is its HTTP library with the
# TLS, Kerberos and SSH libraries that come with it, its transfer and its
# writes: set against everything curl takes for the same download.
printf 'memory updater above the bare window: %.1f MiB; that / curl: %.2f\n' \
  "$(calc "($peak_upd - $floor_kib) / 1024")" "$(calc "($peak_upd - $floor_kib) / $peak_curl")"
[ -n "$many_line" ] && echo "$many_line"
status=0
true_that "$peak_mib < 64" || { echo "FAIL: peak memory"; status=1; }
true_that "$ratio >= 80" || { echo "FAIL: throughput"; status=1; }
if [ $status = 0 ]; then echo "OK"; fi
exit $status
