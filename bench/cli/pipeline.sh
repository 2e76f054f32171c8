#!/usr/bin/env bash
# `read --each-line | generate` on 200,000 corpus lines next to mawk writing
# the same JSON keys from the same lines (bench/cli/mawk_reference.awk), A/B
# interleaved, medians of the wall times and their ratio; then the peak
# memory of each side of the pipeline at 2,000 and 200,000 lines.
# Usage: bench/cli/pipeline.sh [path/to/veltrik-cli] [runs]   (a release build)
# The lines are ../shared/corpus/item_db.txt (VELTRIK_CORPUS names another)
# repeated with distinct IDs; without it the benchmark is skipped.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cli=${1:-build/release/src/cli/veltrik-cli}
runs=${2:-3}
corpus=${VELTRIK_CORPUS:-$here/../../../shared/corpus/item_db.txt}
if [ ! -f "$corpus" ]; then
  echo "pipeline: no corpus at $corpus: skipped"
  exit 0
fi
command -v mawk >/dev/null || { echo "pipeline: mawk missing (scripts/common.sh installs it)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The corpus over and over, comment and blank lines as they are, each item
# line with an ID of its own.
lines() {
  python3 - "$corpus" "$1" <<'PY'
import sys
source = open(sys.argv[1], 'rb').read().splitlines()
n, out, ident = int(sys.argv[2]), [], 1000000
while len(out) < n:
    for line in source:
        if len(out) == n:
            break
        if line.strip() and not line.startswith(b'//'):
            line = str(ident).encode() + b',' + line.split(b',', 1)[-1]
            ident += 1
        out.append(line)
sys.stdout.buffer.write(b''.join(l + b'\n' for l in out))
PY
}
lines 200000 >"$work/big.txt"
lines 2000 >"$work/small.txt"

now() { date +%s.%N; }
pipeline() { "$cli" read --each-line <"$1" | "$cli" generate >"$work/out.json"; }
reference() { mawk -f "$here/mawk_reference.awk" "$1" >"$work/mawk.json"; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

: >"$work/a"; : >"$work/b"
for ((i = 0; i < runs; i++)); do
  t0=$(now); pipeline "$work/big.txt"; t1=$(now)
  reference "$work/big.txt"; t2=$(now)
  awk -v s="$t0" -v e="$t1" 'BEGIN {print e - s}' >>"$work/a"
  awk -v s="$t1" -v e="$t2" 'BEGIN {print e - s}' >>"$work/b"
done
a=$(median <"$work/a"); b=$(median <"$work/b")
printf 'read --each-line | generate, 200,000 lines: %.2f s; mawk: %.2f s; ratio %.2f (asked: at most 2)\n' \
  "$a" "$b" "$(awk -v a="$a" -v b="$b" 'BEGIN {print a / b}')"

peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {print a / b}'; }
for n in small big; do "$cli" read --each-line <"$work/$n.txt" >"$work/$n.json"; done
read_small=$(peak_kb "$cli" read --each-line <"$work/small.txt")
read_big=$(peak_kb "$cli" read --each-line <"$work/big.txt")
gen_small=$(peak_kb "$cli" generate <"$work/small.json")
gen_big=$(peak_kb "$cli" generate <"$work/big.json")
printf 'peak memory, read --each-line: %s KiB at 2,000 lines, %s KiB at 200,000: ratio %.2f (asked: at most 2)\n' \
  "$read_small" "$read_big" "$(ratio "$read_big" "$read_small")"
printf 'peak memory, generate: %s KiB at 2,000 lines, %s KiB at 200,000: ratio %.2f (asked: at most 2)\n' \
  "$gen_small" "$gen_big" "$(ratio "$gen_big" "$gen_small")"
