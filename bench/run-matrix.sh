#!/usr/bin/env bash
# Benchmark matrix of solvane-mine: builds Release, mines the basket and purchase files of the
# shared data folder at the thresholds of its README, and prints per data set and threshold the
# median wall time, the median peak memory, the number of large item sets and of rules.
#
# Usage: bench/run-matrix.sh [--runs N] [--build DIR] [--data DIR] [--quick] [--rows REGEX]
#                            [--itemsets] [--memory-limit-run]
#   --runs N            runs per row (default 5; rows slower than 20 s run 3 times at most)
#   --quick             only the rows that finish within a few seconds
#   --rows REGEX        only the rows whose "label support" matches REGEX (grep -E)
#   --itemsets          write the frequent item sets instead of the rules (set mining alone)
#   --memory-limit-run  finally mine retail.dat at a support so low that its rules need more than
#                       1 GiB, with --memory-limit 1G, and show how the run ends
# Rules are written as TSV to /dev/null. The baseline column is the median time of reading the
# file's bytes and splitting them into words (wc -w) in the same run. The last column checks the
# counts against the README's reference figures.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=5
build=build-bench
data=../shared/data
quick=0
rows_re=.
memory_run=0
itemsets=0
while [[ $# -gt 0 ]]; do
  case $1 in
    --runs) runs=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --data) data=$2; shift 2 ;;
    --quick) quick=1; shift ;;
    --rows) rows_re=$2; shift 2 ;;
    --itemsets) itemsets=1; shift ;;
    --memory-limit-run) memory_run=1; shift ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) echo "unknown argument: $1" >&2; exit 2 ;;
  esac
done
[[ -d $data ]] || { echo "no data folder: $data" >&2; exit 2; }

echo "== building Release into $build" >&2
scripts/build.sh "$build" -DSOLVANE_WITH_QT=OFF -DSOLVANE_TESTS=OFF -DSOLVANE_BENCH=OFF >&2
tool=$build/Tools/solvane-mine/solvane-mine
[[ -x $tool ]] || { echo "no solvane-mine in $build/Tools/solvane-mine" >&2; exit 2; }

# label | file | kind (basket/purchase) | min support | min confidence | extra options | quick? |
# reference counts of the data folder's README (frequent item sets, rules), where it gives them
matrix=(
  "retail.dat|retail.dat|basket|1|50||1|159 124"
  "retail.dat|retail.dat|basket|0.5|50||1|580 438"
  "retail.dat|retail.dat|basket|0.1|50||1|7589 6192"
  "retail.dat|retail.dat|basket|0.05|50||1|19242 16960"
  "T10I4D100K.dat|T10I4D100K.dat|basket|1|50||1|385 7"
  "T10I4D100K.dat|T10I4D100K.dat|basket|0.5|50||1|1073 1145"
  "T10I4D100K.dat|T10I4D100K.dat|basket|0.1|50||1|27532 333757"
  "chess.dat|chess.dat|basket|80|80||0|8227 552564"
  "chess.dat|chess.dat|basket|70|80||0|48731 6710303"
  "mushroom.dat|mushroom.dat|basket|20|80||0|53583 13734285"
  "retail-long.tsv|retail-long.tsv|purchase|0.1|50||1|7589 6192"
  "bakery.txt|bakery.txt|purchase|1|50|--tid Transaction --aid Item|1|"
  "bakery-ru.txt|bakery-ru.txt|purchase|1|50|--tid Чек --aid Товар|1|"
)

median() { sort -g | awk '{a[NR]=$1} END {if (NR==0) print "-"; else if (NR%2) print a[(NR+1)/2]; else printf "%.3f\n", (a[NR/2]+a[NR/2+1])/2}'; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

printf '%-16s %8s %6s %10s %10s %10s %11s %11s %9s %9s %9s  %s\n' \
  data "supp%" "conf%" "wall s" "peak MiB" "large" rules "baseline s" "load s" "mine s" "write s" \
  "reference check"
for row in "${matrix[@]}"; do
  IFS='|' read -r label file kind support confidence extra isquick reference <<<"$row"
  [[ $quick -eq 1 && $isquick -ne 1 ]] && continue
  echo "$label $support" | grep -Eq -- "$rows_re" || continue
  path=$data/$file
  [[ -f $path ]] || { echo "missing $path" >&2; continue; }
  args=(--quiet --stats --format tsv --min-support "$support" --max-support 100
        --min-confidence "$confidence" --max-confidence 100)
  [[ $kind == basket ]] && args+=(--basket)
  [[ $itemsets -eq 1 ]] && args+=(--itemsets)
  # shellcheck disable=SC2206
  [[ -n $extra ]] && args+=($extra)
  : >"$tmp/wall"; : >"$tmp/rss"; : >"$tmp/base"; : >"$tmp/load"; : >"$tmp/mine"; : >"$tmp/write"
  n=$runs
  status=0
  for ((r = 0; r < n; r++)); do
    start=$(date +%s.%N)
    wc -w "$path" >/dev/null
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f\n", b - a}' >>"$tmp/base"
    status=0
    start=$(date +%s.%N)
    /usr/bin/time -v -o "$tmp/time" "$tool" "${args[@]}" "$path" >/dev/null 2>"$tmp/err" || status=$?
    end=$(date +%s.%N)
    if [[ $status -gt 1 ]]; then
      echo "$label $support: exit $status: $(grep -v '^solvane-mine: transactions' "$tmp/err" | head -3)" >&2
      break
    fi
    wall=$(awk -v a="$start" -v b="$end" 'BEGIN {printf "%.3f\n", b - a}')
    echo "$wall" >>"$tmp/wall"
    awk -F': ' '/Maximum resident set size/ {printf "%.1f\n", $2/1024}' "$tmp/time" >>"$tmp/rss"
    stats=$(grep '^solvane-mine: transactions' "$tmp/err" || true)
    large=$(sed -E 's/.*large item sets ([0-9]+).*/\1/' <<<"$stats")
    rules=$(sed -E 's/.*rules ([0-9]+).*/\1/' <<<"$stats")
    sed -E 's/.*load ([0-9.]+) s.*/\1/' <<<"$stats" >>"$tmp/load"
    sed -E 's/.*mine ([0-9.]+) s.*/\1/' <<<"$stats" >>"$tmp/mine"
    sed -E 's/.*write ([0-9.]+) s.*/\1/' <<<"$stats" >>"$tmp/write"
    # Slow rows: three runs are enough for a median.
    if [[ $r -eq 0 && $n -gt 3 ]] && awk -v w="$wall" 'BEGIN {exit !(w > 20)}'; then n=3; fi
  done
  [[ $status -gt 1 ]] && continue
  # The README counts with a support count of at least ceil(N x support / 100); the program
  # rounds N x support / 100. One more run at the support whose rounded count is that ceiling
  # must give the README's figures.
  check=-
  if [[ -n $reference ]]; then
    n=$(sed -E 's/.*transactions ([0-9]+),.*/\1/' <<<"$stats")
    ceil_support=$(awk -v n="$n" -v s="$support" 'BEGIN {x = n * s / 100; c = int(x); if (c < x - 1e-9) c++; printf "%.12g", c * 100 / n}')
    cargs=("${args[@]}")
    for ((k = 0; k < ${#cargs[@]}; k++)); do [[ ${cargs[k]} == --min-support ]] && cargs[k + 1]=$ceil_support; done
    "$tool" "${cargs[@]}" "$path" >/dev/null 2>"$tmp/err" || true
    cstats=$(grep '^solvane-mine: transactions' "$tmp/err" || true)
    got="$(sed -E 's/.*large item sets ([0-9]+).*/\1/' <<<"$cstats") $(sed -E 's/.*rules ([0-9]+).*/\1/' <<<"$cstats")"
    # Item sets alone make no rules: only their count is checked.
    [[ $itemsets -eq 1 ]] && { got=${got% *}; reference=${reference% *}; }
    if [[ $got == "$reference" ]]; then check="ok at $ceil_support %: $got"; else check="DIFFERS at $ceil_support %: $got, README $reference"; fi
  fi
  printf '%-16s %8s %6s %10s %10s %10s %11s %11s %9s %9s %9s  %s\n' "$label" "$support" "$confidence" \
    "$(median <"$tmp/wall")" "$(median <"$tmp/rss")" "$large" "$rules" "$(median <"$tmp/base")" \
    "$(median <"$tmp/load")" "$(median <"$tmp/mine")" "$(median <"$tmp/write")" "$check"
done

if [[ $memory_run -eq 1 ]]; then
  echo
  echo "== retail.dat at 0.005 % support with --memory-limit 1G (its rules need more than the limit)"
  status=0
  /usr/bin/time -v -o "$tmp/time" "$tool" --quiet --stats --basket --format tsv --min-support 0.005 \
    --max-support 100 --min-confidence 50 --max-confidence 100 --memory-limit 1G "$data/retail.dat" \
    >/dev/null 2>"$tmp/err" || status=$?
  cat "$tmp/err"
  echo "exit status $status, wall $(awk -F': ' '/Elapsed/ {print $2}' "$tmp/time"), peak $(awk -F': ' '/Maximum resident/ {printf "%.0f MiB", $2/1024}' "$tmp/time")"
fi
