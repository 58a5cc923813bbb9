#!/usr/bin/env bash
# Reading purchase records from each source in the same run: the TAB import of a file, the same
# rows as an SQLite table and as a PostgreSQL table (a throwaway server on 127.0.0.1). The three
# reads run in turns, RUNS times; printed are the median wall time of each and the median of its
# run-by-run ratio to the TAB import.
#
# Usage: bench/db-read.sh [--runs N] [--rows N] [--build DIR] [--keep DIR]
#   --rows N    records (default 1000000): receipts of about four articles out of 2000
#   --keep DIR  make the data (and the server's cluster) in DIR and leave it there
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
rows=1000000
build=build-bench
keep=
while [[ $# -gt 0 ]]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --rows) rows=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --keep) keep=$2; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[[ -x $bin/initdb ]] || { echo "no PostgreSQL server under /usr/lib/postgresql/*/bin" >&2; exit 2; }

echo "== building Release into $build" >&2
scripts/build.sh "$build" -DSOLVANE_WITH_QT=OFF -DSOLVANE_TESTS=OFF >&2
tool=$build/bench/db_read

if [[ -n $keep ]]; then work=$(mkdir -p "$keep" && cd "$keep" && pwd); else work=$(mktemp -d); fi
# The server refuses root: under root it runs as the postgres account.
as=()
if [[ $(id -u) -eq 0 ]]; then as=(runuser -u postgres --); chown postgres "$work"; fi
stop() {
  "${as[@]}" "$bin/pg_ctl" stop -D "$work/pg" -m immediate >/dev/null 2>&1 || true
  [[ -n $keep ]] || rm -rf "$work"
}
trap stop EXIT

echo "== $rows records into $work" >&2
awk -v n="$rows" 'BEGIN {
  srand(20261219); print "Чек\tТовар"; t = 1
  for (i = 0; i < n; i++) { if (rand() < 0.25) t++; printf "%d\tТовар %d\n", t, int(2000 * rand() * rand()) }
}' >"$work/receipts.tsv"
rm -f "$work/receipts.db"
"$tool" make-sqlite "$work/receipts.tsv" "$work/receipts.db" receipts

rm -rf "$work/pg"
"${as[@]}" "$bin/initdb" -D "$work/pg" -U bench -A trust -E UTF8 --locale=C --no-sync >/dev/null
port=$((40000 + RANDOM % 20000))
printf "listen_addresses = '127.0.0.1'\nport = %d\nunix_socket_directories = ''\nfsync = off\n" "$port" \
  >>"$work/pg/postgresql.conf"
"${as[@]}" "$bin/pg_ctl" start -D "$work/pg" -w -l "$work/pg/server.log" >/dev/null
conninfo="host=127.0.0.1 port=$port dbname=postgres user=bench"
"$bin/psql" -q "$conninfo" -c 'CREATE TABLE receipts("Чек" text, "Товар" text)'
tail -n +2 "$work/receipts.tsv" | "$bin/psql" -q "$conninfo" -c '\copy receipts FROM STDIN'
"$bin/psql" -q "$conninfo" -c 'VACUUM ANALYZE receipts'

seconds() { local s e; s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N); awk -v a="$s" -v b="$e" 'BEGIN {printf "%.4f\n", b - a}'; }
median() { sort -g | awk '{a[NR]=$1} END {if (NR%2) print a[(NR+1)/2]; else printf "%.4f\n", (a[NR/2]+a[NR/2+1])/2}'; }
: >"$work/tab"; : >"$work/sqlite"; : >"$work/postgres"; : >"$work/sqlite-ratio"; : >"$work/postgres-ratio"
for ((r = 0; r <= runs; r++)); do
  t=$(seconds "$tool" tab "$work/receipts.tsv")
  s=$(seconds "$tool" sqlite "$work/receipts.db" receipts)
  p=$(seconds "$tool" postgres "$conninfo" receipts)
  [[ $r -eq 0 ]] && continue  # the first round warms the caches
  echo "$t" >>"$work/tab"; echo "$s" >>"$work/sqlite"; echo "$p" >>"$work/postgres"
  awk -v a="$s" -v b="$t" 'BEGIN {printf "%.3f\n", a / b}' >>"$work/sqlite-ratio"
  awk -v a="$p" -v b="$t" 'BEGIN {printf "%.3f\n", a / b}' >>"$work/postgres-ratio"
done
printf '%-22s %10s %14s\n' source "wall s" "ratio to TAB"
printf '%-22s %10s %14s\n' "TAB file" "$(median <"$work/tab")" 1
printf '%-22s %10s %14s\n' "SQLite table" "$(median <"$work/sqlite")" "$(median <"$work/sqlite-ratio")"
printf '%-22s %10s %14s\n' "PostgreSQL table" "$(median <"$work/postgres")" "$(median <"$work/postgres-ratio")"
