#!/usr/bin/env bash
# Two workstations on one PostgreSQL server: a throwaway local server (scripts/pg.sh, kept
# with its data between runs), two program folders whose Baza.ini point at it, one analyser
# cabled to each workstation (analyser-sim on a pseudo-terminal of its own), and both
# Velmars running; each sees the results the other one stored.
#
#   tools/demo_postgres.sh [BUILD_DIR] [FOLDER] [MESSAGES]
#   defaults:               build       ./run-postgres  5
# FOLDER holds the server (server-pg/) and the workstations (radno-mesto-1/, radno-mesto-2/).
# On a desktop both windows stay open until you close them; without one both run offscreen,
# their dialogs answered and logged, and are closed at the end. The server is stopped (its
# data kept) when the demo ends.
set -euo pipefail

build=${1:-build}
root=${2:-run-postgres}
count=${3:-5}
bin="$build/bin"
scripts=$(cd "$(dirname "$0")/../scripts" && pwd)

for program in Zelvan Velmar analyser-sim velmar-folder; do
  if [[ ! -x "$bin/$program" ]]; then
    echo "demo: $bin/$program is missing; build it first" >&2
    exit 1
  fi
done
mkdir -p "$root"
root=$(cd "$root" && pwd)
server="$root/server-pg"

echo "== PostgreSQL server in $server"
if [[ -d "$server/server/data" ]]; then
  bash "$scripts/pg.sh" resume "$server"
else
  bash "$scripts/pg.sh" start "$server"
fi
ini_value() { sed -n "s/^$1=//p" "$server/Baza.ini"; }
host=$(ini_value Host)
database=$(ini_value Baza)
user=$(ini_value Korisnik)
psql_bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)/psql
# The password reaches psql through its environment, never its command line.
sql() { PGPASSWORD=$(cat "$server/lozinka") "$psql_bin" -h "$host" -U "$user" -d "$database" -Atq -c "$1"; }

work=$(mktemp -d)
pids=()
velmars=()
cleanup() {
  for pid in "${velmars[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${velmars[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  bash "$scripts/pg.sh" pause "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mode=desktop
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  mode=offscreen
fi

before=0
for n in 1 2; do
  folder="$root/radno-mesto-$n"
  echo "== workstation $n: $folder"
  "$bin/velmar-folder" --postgres "$host" 5432 "$database" "$user" "$folder" "$server/lozinka"
  printf '[ETX][CR][LF]\r\n' >"$folder/EndOfDataCode.txt"
  if ((n == 1)); then
    before=$(sql "SELECT count(*) FROM zirevor902.tblZaglavljeRezultataTestova")
  fi
  # Its own analyser on its own line: one receiver host per analyser.
  mkfifo "$work/start$n"
  "$bin/analyser-sim" --count "$count" --items 4 --print-sent --wait-start \
    --ident-prefix "R$n-$(date +%H%M%S)-" <"$work/start$n" >"$work/sim$n.out" 2>&1 &
  pids+=($!)
  eval "exec $((2 + n))>\"$work/start$n\""
  for _ in $(seq 100); do
    grep -q '^PTY ' "$work/sim$n.out" && break
    sleep 0.1
  done
  pty=$(sed -n 's/^PTY //p' "$work/sim$n.out")
  printf '[ComPort1]\r\nPort=%s\r\nBaudRate=9600\r\nStopBits=1\r\nDataBits=8\r\nParity=None\r\nFlowControl=None\r\n' \
    "$pty" >"$folder/ComPodesavanja.Ini"
  mkdir -p -m 700 "$work/runtime$n"
  if [[ $mode == desktop ]]; then
    XDG_RUNTIME_DIR="$work/runtime$n" "$folder/Velmar" >"$work/velmar$n.log" 2>&1 &
  else
    # Closed at the end as by Esc; the day stays on the server (the archive question: No).
    XDG_RUNTIME_DIR="$work/runtime$n" LABHOST_AUTO_DIALOGS=No,No QT_QPA_PLATFORM=offscreen \
      "$folder/Velmar" >"$work/velmar$n.log" 2>&1 &
  fi
  velmars+=($!)
done

sleep 3
echo go >&3
echo go >&4
expected=$((before + 2 * count))
for _ in $(seq 600); do
  (($(sql "SELECT count(*) FROM zirevor902.tblZaglavljeRezultataTestova") >= expected)) && break
  sleep 0.1
done
echo "== results on the server (both workstations show them in their grid)"
sql "SELECT ZRT_CosIdentNo || '  ' || count(*) || ' items' FROM zirevor902.tblZaglavljeRezultataTestova h
     JOIN zirevor902.tblStavkeRezultataTestova i
       ON i.SRT_CdiZaglavljeRezultataTestova = h.ZRT_CdiZaglavljeRezultataTestova
     GROUP BY ZRT_CosIdentNo, h.ZRT_CdiZaglavljeRezultataTestova
     ORDER BY h.ZRT_CdiZaglavljeRezultataTestova DESC LIMIT $((2 * count))"
stored=$(sql "SELECT count(*) FROM zirevor902.tblZaglavljeRezultataTestova")
for n in 1 2; do
  echo "== Velmar of workstation $n said"
  cat "$work/velmar$n.log"
done
if ((stored < expected)); then
  echo "demo: $((stored - before)) of $((2 * count)) messages stored" >&2
  exit 1
fi
if [[ $mode == desktop ]]; then
  echo "== both windows stay open; close them to end the demo (the server then stops, its data kept)"
  for pid in "${velmars[@]}"; do
    wait "$pid" || true
  done
  velmars=()
fi
echo "== done: $((2 * count)) messages of two analysers on two workstations, stored once on one server"
