#!/usr/bin/env bash
# Builds a book with valkorine_make_book and reads it back with the sqlite3 shell.
set -euo pipefail
tool=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

"$tool" "$dir/opening_book.db" <<'DESC'
# the initial position, and one queued position
: e2e4 30 12, d2d4 -2 10 0
e2e4 c7c5 : queued
raw zz 7 EMPTY
DESC

got=$(sqlite3 "$dir/opening_book.db" \
  "SELECT pos, length(data), CASE WHEN data IS NULL THEN 'NULL' ELSE hex(substr(data, 1, 16)) END FROM position ORDER BY pos")
expected="|80|18FC010818FC010818FC010818FC0108
mCYI||NULL
zz|0|"
if [[ "$got" != "$expected" ]]; then
  printf 'unexpected rows:\n%s\nexpected:\n%s\n' "$got" "$expected"
  exit 1
fi
# Record order: b1a3 b1c3 g1f3 g1h3 a2a3 a2a4 ... d2d3 d2d4 e2e3 e2e4 ...
d4=$(sqlite3 "$dir/opening_book.db" "SELECT hex(substr(data, 45, 4)), hex(substr(data, 53, 4)) FROM position WHERE pos = ''")
[[ "$d4" == "FEFF0A00|1E000C08" ]] || { echo "records of d2d4/e2e4: $d4"; exit 1; }

if "$tool" "$dir/bad.db" <<<"e2e5 : queued" 2>"$dir/err"; then
  echo "an illegal move was accepted"; exit 1
fi
grep -qx "line 1: not a legal move: e2e5" "$dir/err" || { cat "$dir/err"; exit 1; }
# A damaged book keeps its header and table definitions, and no more.
"$tool" "$dir/damaged.db" <<'DESC'
: e2e4 30 12
damaged
DESC
if got=$(sqlite3 "$dir/damaged.db" "SELECT count(*) FROM position" 2>&1); then
  echo "the table of a damaged book read back: $got"; exit 1
fi
grep -q "database disk image is malformed" <<<"$got" || { echo "$got"; exit 1; }
[[ $(sqlite3 "$dir/damaged.db" "SELECT name FROM sqlite_master WHERE type = 'table'") == position ]] ||
  { echo "the table definition of a damaged book is lost"; exit 1; }
echo "make_book: 1 passed, 0 failed"
