#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Measures velmora-cli merge and purge on this machine against the archive work any tool must do
# (unzip + zip -6), side by side in one run, and prints one line per figure and a summary line.
# Run by hand: it takes minutes and wants a quiet machine. See bench/README.md.
#
#   bench/run.sh            5 alternating rounds (RUNS=7 bench/run.sh for more)
#
# Environment: RUNS (rounds, at least 5), KEEP_DAYS (purge argument, default 60: drops about a
# third), VELMORA_CLI (use this binary instead of building build-bench), BUILD_DIR.
set -euo pipefail

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(dirname "$HERE")
DATA=$HERE/data
WORK=$DATA/run
RUNS=${RUNS:-5}
KEEP_DAYS=${KEEP_DAYS:-60}
BUILD_DIR=${BUILD_DIR:-$ROOT/build-bench}
CLI=${VELMORA_CLI:-$BUILD_DIR/src/cli/velmora-cli}
BIG=$DATA/big/bench.999     # destination, about 200 MB of texts
SMALL=$DATA/small/bench.999 # destination, about 20 MB
SRC=$DATA/src/bench.mo1     # source, about 20 MB; same packet id inside
TODAY=2025-06-30            # the packets' dates run up to here
SIZE=${SIZE:-200}           # 200: the timed runs on BIG; 20: on SMALL
OURS=${OURS:-0}             # 1: merge into the destination as velmora last wrote it

if (( RUNS < 5 )); then echo "RUNS must be at least 5" >&2; exit 2; fi
start_seconds=$SECONDS
log() { echo "# $*" >&2; }

# --- tools -------------------------------------------------------------------------------------
need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v zip >/dev/null || need+=(zip)
command -v unzip >/dev/null || need+=(unzip)
[[ -x /usr/bin/time ]] || need+=(time)
if (( ${#need[@]} )); then
    log "installing ${need[*]}"
    sudo=; (( EUID == 0 )) || sudo=sudo
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq "${need[@]}" >/dev/null
fi

# --- velmora-cli -------------------------------------------------------------------------------
if [[ -z ${VELMORA_CLI:-} ]]; then
    mkdir -p "$DATA"
    {
        [[ -f $BUILD_DIR/CMakeCache.txt ]] ||
            cmake -S "$ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_GUI=OFF \
                -DBUILD_TESTING=OFF
        cmake --build "$BUILD_DIR" -j2 --target velmora-cli
    } >"$DATA/build.log" 2>&1 || { cat "$DATA/build.log" >&2; exit 1; }
fi
"$CLI" --help | grep merge >/dev/null || { echo "$CLI has no merge command" >&2; exit 1; }

# The floor program: reads the inputs once, writes the result's bytes once, fsyncs.
FLOOR=$DATA/floor
if [[ ! -x $FLOOR || $HERE/floor.c -nt $FLOOR ]]; then
    mkdir -p "$DATA" && cc -O2 -o "$FLOOR" "$HERE/floor.c"
fi

# --- packets (made once, deterministic) --------------------------------------------------------
make_packet() { # archive MB seed
    [[ -f $1 && -f ${1%.*}.json ]] && return
    log "writing $1"
    python3 "$HERE/make_packets.py" --out "$1" --dat-mb "$2" --seed "$3" --today "$TODAY" >&2
}
make_packet "$BIG" 200 1
make_packet "$SMALL" 20 2
make_packet "$SRC" 20 3

# --- one untimed run of each, checked, whose results feed the reference -------------------------
BIG_PACKET=$BIG            # the memory figures take both sizes whatever SIZE says
if [[ $SIZE == 20 ]]; then BIG=$SMALL; fi

rm -rf "$WORK"
mkdir -p "$WORK"/{merge,purge,tmp}
export TMPDIR=$WORK/tmp # velmora-cli's scratch folder, on the same disk as the reference's
cp "$SRC" "$WORK/merge/"

# Counts of an archive's bench.fti records, bench.dat bytes and bench.xti records.
counts() {
    python3 - "$1" <<'EOF'
import sys, zipfile
sizes = {i.filename.lower(): i.file_size for i in zipfile.ZipFile(sys.argv[1]).infolist()}
print(sizes["bench.fti"] // 186, sizes["bench.dat"], sizes.get("bench.xti", 0) // 2)
EOF
}
# Messages, text bytes and .xti records that a result must hold, from the packets' manifests:
# all of them, or with KEEP_DAYS given only those younger than that.
expect() { # keep-days|all manifest...
    python3 - "$@" <<'EOF'
import json, sys
n = b = 0
for path in sys.argv[2:]:
    m = json.load(open(path))
    keep = len(m["messages_by_age"]) if sys.argv[1] == "all" else int(sys.argv[1])
    n += sum(m["messages_by_age"][:keep])
    b += sum(m["dat_bytes_by_age"][:keep])
print(n, b, n)
EOF
}
check() { # what archive expected
    local got; got=$(counts "$2")
    [[ $got == "$3" ]] || { echo "$1: messages, text bytes, xti records are $got, expected $3" >&2; exit 1; }
    log "$1 checked: $got (messages, text bytes, .xti records)"
}

verify() { # what archive: unzip -t and velmora-cli check must pass it
    unzip -tqq "$2" >/dev/null || { echo "$1: unzip -t fails on $2" >&2; exit 1; }
    "$CLI" check "$2" >/dev/null || { echo "$1: velmora-cli check fails on $2" >&2; exit 1; }
    log "$1 archive passes unzip -t and velmora-cli check"
}

MERGE_DEST=$BIG
if [[ $OURS == 1 ]]; then
    # The same packet, last written by velmora (a purge that keeps every message).
    mkdir -p "$WORK/ours" && cp "$BIG" "$WORK/ours/bench.999"
    "$CLI" purge --yes --today "$TODAY" "$WORK/ours/bench.999" 100000 >/dev/null
    MERGE_DEST=$WORK/ours/bench.999
fi
cp "$MERGE_DEST" "$WORK/merge/bench.999"
"$CLI" merge "$WORK/merge/bench.999" "$WORK/merge/bench.mo1" >"$WORK/merge.out"
expected=$(expect all "${BIG%.999}.json" "${SRC%.mo1}.json")
check merge "$WORK/merge/bench.999" "$expected"
verify merge "$WORK/merge/bench.999"
mkdir "$WORK/merged" && unzip -qq -d "$WORK/merged" "$WORK/merge/bench.999"
merged_size=$(stat -c %s "$WORK/merge/bench.999")

cp "$BIG" "$WORK/purge/bench.999"
"$CLI" purge --yes --today "$TODAY" "$WORK/purge/bench.999" "$KEEP_DAYS" >"$WORK/purge.out"
expected=$(expect "$KEEP_DAYS" "${BIG%.999}.json")
check purge "$WORK/purge/bench.999" "$expected"
verify purge "$WORK/purge/bench.999"
mkdir "$WORK/purged" && unzip -qq -d "$WORK/purged" "$WORK/purge/bench.999"
purged_size=$(stat -c %s "$WORK/purge/bench.999")
dropped=$(python3 -c "import json; m = json.load(open('${BIG%.999}.json'))
print(round(100 * sum(m['messages_by_age'][$KEEP_DAYS:]) / m['messages']))")

# --- timing: the commands alternate, one run each per round -------------------------------------
# Every timed run starts with nothing dirty in the page cache: its preparation ends with a sync,
# so no run pays for writing back what the one before it (or its own preparation) wrote.
V_MERGE="'$CLI' merge '$WORK/merge/bench.999' '$WORK/merge/bench.mo1' >/dev/null"
P_V_MERGE="cp '$MERGE_DEST' '$WORK/merge/bench.999' && sync"
R_MERGE="unzip -qq -d '$WORK/ref-src' '$WORK/merge/bench.mo1' && zip -q -j -6 '$WORK/ref-merged.zip' '$WORK/merged/'*"
P_R_MERGE="rm -rf '$WORK/ref-src' '$WORK/ref-merged.zip' && sync"
V_PURGE="'$CLI' purge --yes --today $TODAY '$WORK/purge/bench.999' $KEEP_DAYS >/dev/null"
P_V_PURGE="cp '$BIG' '$WORK/purge/bench.999' && sync"
R_PURGE="unzip -qq -d '$WORK/ref-big' '$BIG' && zip -q -j -6 '$WORK/ref-purged.zip' '$WORK/purged/'*"
P_R_PURGE="rm -rf '$WORK/ref-big' '$WORK/ref-purged.zip' && sync"

# A clean copy: cp of the destination archive and an fsync of the copy alone (sync FILE), with
# nothing else dirty. The floor: read the inputs once, write the result's bytes once, fsync.
C_COPY="cp '$MERGE_DEST' '$WORK/copy.999' && sync '$WORK/copy.999'"
P_C_COPY="rm -f '$WORK/copy.999' && sync"
F_MERGE="'$FLOOR' '$WORK/floor.999' $merged_size '$MERGE_DEST' '$SRC'"
F_PURGE="'$FLOOR' '$WORK/floor.999' $purged_size '$BIG'"
P_FLOOR="rm -f '$WORK/floor.999' && sync"

round() { # json name-a cmd-a prep-a name-b cmd-b prep-b
    hyperfine --runs 1 --style none --export-json "$1" -n "$2" -n "$5" \
        --prepare "$4" --prepare "$7" "$3" "$6" >/dev/null
}
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((i = 1; i <= RUNS; i++)); do
    log "round $i of $RUNS"
    if (( i % 2 )); then
        round "$WORK/merge-$i.json" velmora "$V_MERGE" "$P_V_MERGE" reference "$R_MERGE" "$P_R_MERGE"
        round "$WORK/purge-$i.json" velmora "$V_PURGE" "$P_V_PURGE" reference "$R_PURGE" "$P_R_PURGE"
        round "$WORK/copy-$i.json" cp "$C_COPY" "$P_C_COPY" floor-merge "$F_MERGE" "$P_FLOOR"
        hyperfine --runs 1 --style none --export-json "$WORK/floor-$i.json" -n floor-purge \
            --prepare "$P_FLOOR" "$F_PURGE" >/dev/null
    else
        round "$WORK/merge-$i.json" reference "$R_MERGE" "$P_R_MERGE" velmora "$V_MERGE" "$P_V_MERGE"
        round "$WORK/purge-$i.json" reference "$R_PURGE" "$P_R_PURGE" velmora "$V_PURGE" "$P_V_PURGE"
        hyperfine --runs 1 --style none --export-json "$WORK/floor-$i.json" -n floor-purge \
            --prepare "$P_FLOOR" "$F_PURGE" >/dev/null
        round "$WORK/copy-$i.json" floor-merge "$F_MERGE" "$P_FLOOR" cp "$C_COPY" "$P_C_COPY"
    fi
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)
ref_merged_size=$(stat -c %s "$WORK/ref-merged.zip")
ref_purged_size=$(stat -c %s "$WORK/ref-purged.zip")

# --- peak memory -------------------------------------------------------------------------------
peak() { # command...: its peak resident set in KiB
    /usr/bin/time -v -o "$WORK/time.txt" "$@" >/dev/null || { echo "failed: $*" >&2; return 1; }
    awk -F': ' '/Maximum resident set size/ {print $2}' "$WORK/time.txt"
}
cp "$SMALL" "$WORK/merge/bench.999"
mem_merge_small=$(peak "$CLI" merge "$WORK/merge/bench.999" "$WORK/merge/bench.mo1")
cp "$BIG_PACKET" "$WORK/merge/bench.999"
mem_merge_big=$(peak "$CLI" merge "$WORK/merge/bench.999" "$WORK/merge/bench.mo1")
cp "$SMALL" "$WORK/purge/bench.999"
mem_purge_small=$(peak "$CLI" purge --yes --today "$TODAY" "$WORK/purge/bench.999" "$KEEP_DAYS")
cp "$BIG_PACKET" "$WORK/purge/bench.999"
mem_purge_big=$(peak "$CLI" purge --yes --today "$TODAY" "$WORK/purge/bench.999" "$KEEP_DAYS")

# --- report ------------------------------------------------------------------------------------
python3 - "$WORK" "$RUNS" <<EOF
import json, statistics, sys
work, runs = sys.argv[1], int(sys.argv[2])

def times(what):
    """Wall and CPU (user + system) seconds of every run of each command."""
    t = {"velmora": ([], []), "reference": ([], [])}
    for i in range(1, runs + 1):
        for r in json.load(open(f"{work}/{what}-{i}.json"))["results"]:
            t[r["command"]][0].append(r["mean"])
            t[r["command"]][1].append(r["user"] + r["system"])
    return t

def medians(what):
    """The median wall time of each command of these rounds, by name."""
    walls = {}
    for i in range(1, runs + 1):
        for r in json.load(open(f"{work}/{what}-{i}.json"))["results"]:
            walls.setdefault(r["command"], []).append(r["mean"])
    return {name: statistics.median(w) for name, w in walls.items()}

copy = medians("copy")["cp"]
floors = {"merge": medians("copy")["floor-merge"], "purge": medians("floor")["floor-purge"]}

def line(label, t, target, floor):
    (vw, vc), (rw, rc) = t["velmora"], t["reference"]
    v, r = statistics.median(vw), statistics.median(rw)
    cpu = statistics.median(vc) / statistics.median(rc)
    spread = lambda xs: f"{min(xs):.2f}-{max(xs):.2f}"
    ok = "ok" if v / r <= target else "MISSED"
    print(f"{label:<12} velmora {v:6.2f} s  reference {r:6.2f} s  ratio {v / r:5.3f}  "
          f"(medians of {runs}; ranges {spread(vw)} / {spread(rw)} s; target <= {target:.2f}: "
          f"{ok}); CPU {statistics.median(vc):.2f} / {statistics.median(rc):.2f} s, ratio {cpu:5.3f}; "
          f"{v / copy:.1f} x clean cp + fsync of the destination archive ({copy:.2f} s), "
          f"{v / floor:.1f} x the floor ({floor:.2f} s)")
    return v / r, ok

mib = lambda kib: int(kib) / 1024
merge_ratio, m_ok = line("merge time", times("merge"), 0.10, floors["merge"])
size_ratio = $merged_size / $ref_merged_size
s_ok = "ok" if size_ratio <= 1.02 else "MISSED"
print(f"{'merge size':<12} velmora {$merged_size / 1e6:6.2f} MB reference {$ref_merged_size / 1e6:6.2f} MB "
      f"ratio {size_ratio:5.3f}  (target <= 1.02: {s_ok})")
purge_ratio, p_ok = line("purge time", times("purge"), 0.30, floors["purge"])
print(f"{'purge size':<12} velmora {$purged_size / 1e6:6.2f} MB reference {$ref_purged_size / 1e6:6.2f} MB "
      f"ratio {$purged_size / $ref_purged_size:5.3f}  (no target; purge dropped $dropped% of the messages)")
mems = {}
for cmd, small, big in (("merge", $mem_merge_small, $mem_merge_big),
                        ("purge", $mem_purge_small, $mem_purge_big)):
    for size, kib in (("20 MB", small), ("200 MB", big)):
        ok = "ok" if mib(kib) <= 64 else "MISSED"
        print(f"{'memory ' + cmd:<12} {size:>6} packet: peak {mib(kib):6.1f} MiB  (target <= 64 MiB: {ok})")
    apart = abs(mib(big) - mib(small))
    mems[cmd] = (max(mib(small), mib(big)), apart)
    print(f"{'memory ' + cmd:<12} 20 MB to 200 MB: {apart:5.1f} MiB apart  "
          f"(target <= 8 MiB: {'ok' if apart <= 8 else 'MISSED'})")
peak_all = max(v[0] for v in mems.values())
apart_all = max(v[1] for v in mems.values())
print(f"summary: merge time x{merge_ratio:.3f} ({m_ok}), merge size x{size_ratio:.3f} ({s_ok}), "
      f"purge time x{purge_ratio:.3f} ({p_ok}), peak memory {peak_all:.1f} MiB "
      f"({'ok' if peak_all <= 64 else 'MISSED'}), growth {apart_all:.1f} MiB "
      f"({'ok' if apart_all <= 8 else 'MISSED'}); load $load_before -> $load_after on $(nproc) cores; "
      f"$SIZE MB packet{', merged into as velmora wrote it' if $OURS else ''}; $((SECONDS - start_seconds)) s")
EOF
