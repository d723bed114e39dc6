#!/usr/bin/env bash
# SPLAT! (Debian's `splat` and `srtm2sdf`) against the path-loss server, CPU seconds per point,
# on the shipped tile N46W122 with the same inputs: site 46.5 N 121.5 W (ground 1842 m), antenna
# 2000 m above sea level (158 m above ground), receiver 9 m above ground, 98.1 MHz, radius 25 km,
# Longley-Rice with radio climate 5, dielectric constant 15, conductivity 0.005 S/m, 301 N-units,
# vertical polarization, 50 % of locations and 50 % of time.
#
# SPLAT! (-olditm: the Longley-Rice model rather than its own newer one) computes every 3"
# pixel within the radius. The server computes the box around the radius (25 km each way of the
# site) at 3" bins, which holds SPLAT!'s points and the box's corners, and at 15" bins (the job
# of bench_pathloss_grid), on 1 thread and on 8. Times are the processes' CPU seconds (user +
# system, /usr/bin/time), so that other work on the machine counts as little as it can; each
# is repeated, all in one run. The server's times include its start, reading the job and the
# terrain (from its cache, filled by an untimed first run) and writing the grid; SPLAT!'s
# include reading its terrain file and writing its map and point list.
#
# The peak resident memory of each round's 1-thread 3" job follows the rounds.
#
# Last, four 3" jobs on one queue worked by one, two and four servers side by side (the
# least of REPEATS runs), the figures of the servers' scaling.
#
# Not run by CI: it takes a few minutes, and its figures mean something only side by side.
#
#   bench/compare-splat.sh [BUILD_DIR] [REPEATS] [REFERENCE]      (defaults: build, 3, none)
#
# BUILD_DIR holds the Quellbox01 to measure, by default that of the README's own build
# (scripts/build into build/: the server scripts/run starts and an install or package from that
# build puts in place), so that the figures are those of the server a user runs. A Release build
# gives the same within the noise (the server's engine, the model and the surface are compiled
# at -O3 in both):
#   ORBALYX_BUILD_DIR=$PWD/build-rel ORBALYX_BUILD_TYPE=Release scripts/build Quellbox01
# REFERENCE, when given, is another Quellbox01 (a build of the method a change replaces,
# say main's before it): each round then runs its 1-thread jobs too, alternated with the
# server's, and ends with both ratios against SPLAT! side by side and the two servers' grids
# compared cell by cell (cells that differ, those more than one unit of 0.01 dB apart, and
# the largest difference), so that a speed figure is never read without its cells. Each round
# also runs the server's 3" job in its other vector forms, its grid compared with the server's
# own: the server runs the AVX2 forms unless told otherwise, so on a processor with AVX-512 the
# round runs the AVX-512 ones (ORBALYX_VECTOR_WIDTH=512), and on any other the AVX2 ones asked
# for by name (ORBALYX_VECTOR_WIDTH=256, the same loops as the server's), so that the rule that
# the AVX2 forms are the faster, or as fast, is measured on each kind of processor without a
# second build.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
reps="${2:-3}"
server="$build/server/pathloss/Quellbox01"
reference=""
if [ -n "${3:-}" ]; then
  reference="$(cd "$(dirname "$3")" && pwd)/$(basename "$3")"
  [ -x "$reference" ] || { echo "compare-splat: no reference server at $3" >&2; exit 2; }
fi
for tool in splat srtm2sdf /usr/bin/time awk; do
  command -v "$tool" >/dev/null || { echo "compare-splat: $tool is not installed (apt-get install splat time gawk)" >&2; exit 2; }
done
[ -x "$server" ] || { echo "compare-splat: no server at $server" >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$root/data/terrain/N46W122.hgt" .
srtm2sdf N46W122.hgt >/dev/null 2>&1
printf 'BENCH\n46.5\n121.5\n158m\n' > site.qth
printf '15.000 ; dielectric constant\n0.005 ; conductivity S/m\n301.000 ; N-units\n98.1 ; MHz\n5 ; radio climate\n1 ; vertical\n0.50 ; locations\n0.50 ; time\n' > site.lrp

# The job's box: 25 km each way of the site, as bench_pathloss_grid's job.
read -r north south east west < <(awk 'BEGIN { dlat = 25 / 111.13; dlon = 25 / (111.13 * cos(46.5 * 3.14159265358979 / 180));
  printf "%.9f %.9f %.9f %.9f\n", 46.5 + dlat, 46.5 - dlat, -121.5 + dlon, -121.5 - dlon }')
job_csv() {  # bin arc-seconds [MHz]
  echo "BENCH,${2:-98.1},46.5,-121.5,2000,9,2,$1,25,$north,$east,$south,$west,0,1,50,50,5,301,15,0.005"
}

# CPU seconds (user + system) and wall seconds of a command, from /usr/bin/time.
timed() {
  /usr/bin/time -f '%U %S %e %M' -o "$work/time.txt" "$@" >/dev/null 2>&1 || { echo "compare-splat: $1 failed" >&2; exit 1; }
  awk 'END { printf "%.2f %.2f\n", $1 + $2, $3 }' "$work/time.txt"
}

# One server run of a job at a bin size on some threads: "cpu wall cells". The grid's cells
# are kept in cells-BIN-TAG.bin (TAG: the third argument, "server" by default).
server_run() {  # bin threads [tag [program]]
  local tag="${3:-server}" program="${4:-$server}"
  rm -rf q out && mkdir -p q out cache
  job_csv "$1" > job.csv
  local t
  t="$(timed env ${VECTORS:+ORBALYX_VECTOR_WIDTH=$VECTORS} "$program" --import job.csv --batch --queue "$work/q" --output "$work/out" --cache "$work/cache" \
        --terrain "2=$root/data/terrain" --threads "$2")"
  local grids base size header
  grids=(out/*.pathloss)   # one; its name holds blanks and signs
  base="$(basename "${grids[0]}" .pathloss)"
  size="$(stat -c %s "${grids[0]}")"
  # The header: 882 bytes, then the job's queue path "$work/q/BASE.queued" and output base
  # "$work/out/BASE"; then two bytes a cell.
  header=$((882 + ${#work} + 3 + ${#base} + 7 + ${#work} + 5 + ${#base}))
  tail -c $((size - header)) "${grids[0]}" > "cells-$1-$tag.bin"
  echo "$t $(((size - header) / 2))"
}

# The cells of two grids of one job compared: "cells differing over-one largest".
compare_cells() {  # a.bin b.bin
  paste <(od -An -v -td2 -w2 "$1") <(od -An -v -td2 -w2 "$2") |
    awk '{ d = $1 - $2; if (d < 0) d = -d; if (d) n++; if (d > 1) over++; if (d > most) most = d }
         END { printf "%d %d %d %d\n", NR, n, over, most }'
}

# SPLAT!'s CPU time a point over a run's: "how many times as fast".
ratio() {  # "cpu wall points" of splat, of the run
  read -r sc _ sp <<<"$1"
  read -r rc _ rp <<<"$2"
  awk -v sc="$sc" -v sp="$sp" -v rc="$rc" -v rp="$rp" 'BEGIN { printf "%.2f", (sc / sp) / (rc / rp) }'
}

splat_run() {  # "cpu wall points"
  rm -f map.ppm points.txt
  local t
  t="$(timed splat -t site.qth -L 9 -metric -R 25 -olditm -N -d "$work" -o map.ppm -ano points.txt)"
  # Two head lines, then one line per point.
  echo "$t $(($(wc -l < points.txt) - 2))"
}

echo "processor: $(sed -n 's/^model name[^:]*: //p' /proc/cpuinfo | head -1), family $(sed -n 's/^cpu family[^:]*: //p' /proc/cpuinfo | head -1), $(nproc) CPUs"
# The forms the round runs beside the server's own (see the head of this script).
if grep -qw avx512f /proc/cpuinfo; then other_width=512 other_name=AVX-512; else other_width=256 other_name=AVX2; fi
echo "vector forms: the server's own the AVX2 ones; beside them each round runs the $other_name forms"
echo "load before: $(uptime)"
server_run 15 1 >/dev/null   # fills the terrain cache
printf '%-28s %8s %8s %9s %12s %10s\n' run "CPU s" "wall s" points "us/point CPU" "points/s wall"
line() {  # name "cpu wall points"
  read -r cpu wall points <<<"$2"
  awk -v n="$1" -v c="$cpu" -v w="$wall" -v p="$points" \
    'BEGIN { printf "%-28s %8.2f %8.2f %9d %12.2f %10.0f\n", n, c, w, p, c / p * 1e6, (w > 0 ? p / w : 0) }'
}
peaks=()
for rep in $(seq "$reps"); do
  splat="$(splat_run)"
  line "splat (1 thread)" "$splat"
  [ -z "$reference" ] || { ref15="$(server_run 15 1 reference "$reference")"; line "reference 15\" bins, 1 thread" "$ref15"; }
  line "server 15\" bins, 1 thread" "$(server_run 15 1)"
  line "server 15\" bins, 8 threads" "$(server_run 15 8)"
  [ -z "$reference" ] || { ref3="$(server_run 3 1 reference "$reference")"; line "reference 3\" bins, 1 thread" "$ref3"; }
  new3="$(server_run 3 1)"
  line "server 3\" bins, 1 thread" "$new3"
  # The peak resident memory of that run (KiB, as /usr/bin/time -v gives it).
  peaks+=("$(awk 'END { print $4 }' "$work/time.txt")")
  line "server 3\" bins, 8 threads" "$(server_run 3 8)"
  other="$(VECTORS=$other_width server_run 3 1 other)"
  line "server 3\" $other_name, 1 thread" "$other"
  echo "  3\" bins, 1 thread, against SPLAT!: server $(ratio "$splat" "$new3")x, its $other_name forms $(ratio "$splat" "$other")x"
  read -r cells differ over most < <(compare_cells "cells-3-other.bin" "cells-3-server.bin")
  echo "  3\" grid of the $other_name forms against the server's: $cells cells, $differ differ, $over by more than one unit, largest $most"
  if [ -n "$reference" ]; then
    echo "  3\" bins, 1 thread, against SPLAT!: reference $(ratio "$splat" "$ref3")x, server $(ratio "$splat" "$new3")x"
    for bin in 15 3; do
      read -r cells differ over most < <(compare_cells "cells-$bin-reference.bin" "cells-$bin-server.bin")
      echo "  $bin\" grid against the reference: $cells cells, $differ differ, $over by more than one unit, largest $most"
    done
  fi
done

echo "peak resident memory of the server's 3\" job, 1 thread (KiB): ${peaks[*]}"

# The servers side by side: four 3" jobs (four frequencies) on one queue, worked by 1, 2 and 4
# servers of one worker each started together, the wall time from the first start to the
# last exit, the least of REPEATS runs.
queue_run() {  # servers: wall seconds
  rm -rf q out && mkdir -p q out
  for mhz in 98.1 98.3 98.5 98.7; do job_csv 3 "$mhz"; done > jobs.csv
  # The import checks the jobs' terrain, so it is told where the terrain lies as the servers are.
  "$server" --import jobs.csv --queue "$work/q" --terrain "2=$root/data/terrain" >/dev/null 2>&1 ||
    { echo "compare-splat: the import failed" >&2; exit 1; }
  local queued
  queued="$(find "$work/q" -name '*.queued' | wc -l)"
  [ "$queued" -eq 4 ] || { echo "compare-splat: the import queued $queued of the four jobs" >&2; exit 1; }
  local start pids=() p
  start="$(date +%s.%N)"
  for _ in $(seq "$1"); do
    "$server" --batch --queue "$work/q" --output "$work/out" --cache "$work/cache" --terrain "2=$root/data/terrain" \
      --threads 1 >/dev/null 2>&1 &
    pids+=($!)
  done
  for p in "${pids[@]}"; do wait "$p" || { echo "compare-splat: a queue server failed" >&2; exit 1; }; done
  awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - s }'
}
declare -A least
for rep in $(seq "$reps"); do
  for servers in 1 2 4; do
    t="$(queue_run "$servers")"
    if [ -z "${least[$servers]:-}" ] || awk -v a="$t" -v b="${least[$servers]}" 'BEGIN { exit !(a < b) }'; then
      least[$servers]="$t"
    fi
  done
done
echo "four 3\" jobs on one queue, the least of $reps runs: ${least[1]} s with one server, ${least[2]} with two, ${least[4]} with four" \
  "($(awk -v a="${least[1]}" -v b="${least[2]}" 'BEGIN { printf "%.2f", a / b }') and" \
  "$(awk -v a="${least[1]}" -v b="${least[4]}" 'BEGIN { printf "%.2f", a / b }') times as fast)"
echo "load after: $(uptime)"
