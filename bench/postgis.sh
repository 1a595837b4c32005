#!/usr/bin/env bash
# The PostGIS part of bench/export.sh: a server of its own, the generated layers loaded into it,
# and the per-feature text read from it set against the floor reading the same table.
#
#   bench/postgis.sh DATA HOST FLOOR WORK
#
# Prints a table; exits with the number of runs that missed a target (1.1 times the floor on the
# host's default threads, peak memory the same at 100,000 and 1,000,000 points within 10 per
# cent). The host on one thread is shown beside it: tables with a key are read in ranges on
# several connections at once, so the default run and the one-thread run part ways.
set -euo pipefail
data="$1" host="$2" floor="$3" work="$4"

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bin/initdb" ] || { echo "postgis: no PostgreSQL server (postgresql-15-postgis-3)" >&2; exit 1; }
cluster="$(mktemp -d /tmp/tarnwick-bench-pg.XXXXXX)"
chmod 711 "$cluster"
# PostgreSQL will not run as root.
as_server() {
    if [ "$(id -u)" = 0 ]; then runuser -u postgres -- sh -c "cd '$cluster' && $*"; else sh -c "cd '$cluster' && $*"; fi
}
[ "$(id -u)" = 0 ] && chown postgres: "$cluster"
port=$(/usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
stop() { as_server "'$bin/pg_ctl' -D '$cluster/data' -m immediate stop" >/dev/null 2>&1 || true; rm -rf "$cluster"; }
trap stop EXIT
as_server "'$bin/initdb' --no-sync -D '$cluster/data' -U postgres -E UTF8 --locale=C --auth=trust" >/dev/null
as_server "'$bin/pg_ctl' -D '$cluster/data' -l '$cluster/log' -w -o \"-p $port -k '$cluster' -c listen_addresses=127.0.0.1 -c fsync=off\" start" >/dev/null
"$bin/psql" -X -q -h "$cluster" -p "$port" -U postgres -c "CREATE DATABASE bench" >/dev/null
"$bin/psql" -X -q -h "$cluster" -p "$port" -U postgres -d bench -c "CREATE EXTENSION postgis" >/dev/null
connection="PG:host=127.0.0.1 port=$port dbname=bench user=postgres"

for layer in polygons points lines; do
    ogr2ogr -f PostgreSQL "$connection" "$data/$layer.gpkg" "$layer" -nln "$layer" -preserve_fid \
        -lco FID=fid -lco GEOMETRY_NAME=geom -lco SPATIAL_INDEX=NONE
done
tenth=$(( $(ogrinfo -so -ro "$data/points.gpkg" points | awk -F': ' '/^Feature Count/ { print $2 }') / 10 ))
"$bin/psql" -X -q -h "$cluster" -p "$port" -U postgres -d bench -c \
    "CREATE TABLE points_tenth AS SELECT * FROM points WHERE fid <= $tenth ORDER BY fid;
     ALTER TABLE points_tenth ADD PRIMARY KEY (fid)" >/dev/null
"$bin/psql" -X -q -h "$cluster" -p "$port" -U postgres -d bench -c "VACUUM ANALYZE" >/dev/null

measure() {
    status=0
    /usr/bin/time -f "%e %U %S %M" -o "$work/time" "$@" >/dev/null 2>"$work/stderr" || status=$?
    read -r wall user sys peak < <(tail -n 1 "$work/time")
    peak=$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')
}

echo
echo "per-feature text from PostGIS (the same layers, loaded with ogr2ogr) against the floor reading the same table,"
echo "the host on its default threads and on one; $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg):"
row='%-14s %8s %8s %8s %8s %9s %8s %8s %9s %-6s %s\n'
printf "$row" table features "wall s" "peak MiB" "floor s" "vs floor" "1 thr s" "vs floor" \
    "floor MiB" bytes targets
misses=0
declare -A peaks
for table in points_tenth points polygons lines; do
    features=$("$bin/psql" -X -qAt -h "$cluster" -p "$port" -U postgres -d bench -c "SELECT count(*) FROM $table")
    # Each is read twice, alternating, and the better of each kept: the machine is shared.
    best="" bestOne="" bestFloor="" hostPeak="" floorPeak="" failed="" bytes=same
    args=(--srs EPSG:3857 --area --perimeter --centroid --all-fields -q --force)
    for round in 1 2; do
        measure "$host" "$connection tables=$table" -o "$work/host.txt" "${args[@]}"
        [ "$status" = 0 ] || failed="exit $status: $(head -c 200 "$work/stderr")"
        [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }' && best=$wall
        hostPeak=$peak
        measure "$floor" "$connection tables=$table" "$table" txt features "$work/floor.txt"
        [ -z "$bestFloor" ] || awk -v a="$wall" -v b="$bestFloor" 'BEGIN { exit !(a < b) }' && bestFloor=$wall
        floorPeak=$peak
        measure "$host" "$connection tables=$table" -o "$work/one.txt" "${args[@]}" --threads 1
        [ "$status" = 0 ] || failed="exit $status: $(head -c 200 "$work/stderr")"
        [ -z "$bestOne" ] || awk -v a="$wall" -v b="$bestOne" 'BEGIN { exit !(a < b) }' && bestOne=$wall
        cmp -s "$work/host.txt" "$work/floor.txt" && cmp -s "$work/one.txt" "$work/floor.txt" ||
            bytes=DIFFER
    done
    peaks[$table]=$hostPeak
    versus=$(awk -v a="$best" -v b="$bestFloor" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    versusOne=$(awk -v a="$bestOne" -v b="$bestFloor" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    note=ok
    [ "$bytes" = same ] || note="not the floor's bytes"
    awk -v r="$versus" 'BEGIN { exit !(r <= 1.1) }' || note="over 1.1x floor"
    [ -z "$failed" ] || note="$failed"
    [ "$note" = ok ] || misses=$((misses + 1))
    printf "$row" "$table" "$features" "$best" "$hostPeak" "$bestFloor" "${versus}x" "$bestOne" \
        "${versusOne}x" "$floorPeak" "$bytes" "$note"
    rm -f "$work/host.txt" "$work/one.txt" "$work/floor.txt"
done
flat=$(awk -v a="${peaks[points]}" -v b="${peaks[points_tenth]}" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
verdict=ok
awk -v r="$flat" 'BEGIN { exit !(r <= 1.1) }' || { verdict="grows"; misses=$((misses + 1)); }
echo "peak memory, points 10x more features from PostGIS: ${flat}x  $verdict"
exit "$misses"
