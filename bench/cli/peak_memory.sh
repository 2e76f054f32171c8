#!/usr/bin/env bash
# Peak memory of veltrik-cli on a large input next to a hundredth of it:
#   generate on 400,000 items, read --each-line on 200,000 lines. The IDs
#   start at 1: the server takes none below, and a failed item would end
#   the script with generate's exit status.
# Usage: bench/cli/peak_memory.sh [path/to/veltrik-cli]   (a release build)
set -euo pipefail
cli=${1:-build/release/src/cli/veltrik-cli}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

items() { python3 -c "import sys; n=int(sys.argv[1]); sys.stdout.write('[' + ','.join(['{\"Id\":\"%d\"}' % (i + 1) for i in range(n)]) + ']')" "$1"; }
lines() {
  python3 -c "import sys; n=int(sys.argv[1]); sys.stdout.write(''.join('%d,Item_%d,Item %d,5,10,,100,,1,,1,0xFFFFFFFF,7,2,256,,1,1,0,{ bonus bStr,1; },{},{}\r\n' % (i, i, i) for i in range(n)))" "$1"
}
peak_kb() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }

items 400000 > "$work/big.json"; items 4000 > "$work/small.json"
lines 200000 > "$work/big.txt"; lines 2000 > "$work/small.txt"

gen_big=$(peak_kb "$cli" generate "$work/big.json")
gen_small=$(peak_kb "$cli" generate "$work/small.json")
read_big=$(peak_kb sh -c "\"$cli\" read --each-line < \"$work/big.txt\"")
read_small=$(peak_kb sh -c "\"$cli\" read --each-line < \"$work/small.txt\"")
printf 'generate: %s KiB on 400,000 items, %s KiB on 4,000: ratio %s\n' "$gen_big" "$gen_small" \
  "$(python3 -c "print(round($gen_big/$gen_small, 2))")"
printf 'read --each-line: %s KiB on 200,000 lines, %s KiB on 2,000: ratio %s\n' "$read_big" "$read_small" \
  "$(python3 -c "print(round($read_big/$read_small, 2))")"
