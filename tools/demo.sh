#!/usr/bin/env bash
# Demo of the receiver link: analyser-sim plays the Hitachi 902 on a pseudo-terminal,
# Zelvan receives, answers and stores each message in Buffer.mdb of a program folder,
# and the stored rows are shown with the sqlite3 shell.
#
#   tools/demo.sh [BUILD_DIR] [PROGRAM_FOLDER] [MESSAGES]
#   defaults:      build       ./run            5
#
# Needs the targets Zelvan, analyser-sim and velmar-folder built in BUILD_DIR, and sqlite3.
# Everything it starts is stopped when it ends.
set -euo pipefail

build=${1:-build}
folder=${2:-run}
count=${3:-5}
bin="$build/bin"

for program in Zelvan analyser-sim velmar-folder; do
  if [[ ! -x "$bin/$program" ]]; then
    echo "demo: $bin/$program is missing; build it first:" >&2
    echo "  cmake -S . -B $build && cmake --build $build --target Zelvan analyser-sim velmar-folder" >&2
    exit 1
  fi
done
if ! command -v sqlite3 >/dev/null; then
  echo "demo: the sqlite3 shell is missing (apt-get install sqlite3)" >&2
  exit 1
fi

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# wait_for SECONDS COMMAND...: runs COMMAND until it succeeds, at most SECONDS long.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    if ((SECONDS >= deadline)); then
      return 1
    fi
    sleep 0.1
  done
}

echo "== program folder $folder"
"$bin/velmar-folder" "$folder"
folder=$(cd "$folder" && pwd)
printf '[ETX][CR][LF]\r\n' >"$folder/EndOfDataCode.txt"
first_new=$(sqlite3 "$folder/Buffer.mdb" "SELECT COALESCE(MAX(BUF_CdiBuffer), 0) + 1 FROM Buffer")

echo "== analyser-sim on a pseudo-terminal"
mkfifo "$work/start"
"$bin/analyser-sim" --count "$count" --items 4 --print-sent --wait-start \
  <"$work/start" >"$work/sim.out" 2>&1 &
pids+=($!)
sim=$!
exec 3>"$work/start"
if ! wait_for 10 grep -q '^PTY ' "$work/sim.out"; then
  echo "demo: analyser-sim did not start:" >&2
  cat "$work/sim.out" >&2
  exit 1
fi
pty=$(sed -n 's/^PTY //p' "$work/sim.out")
echo "line: $pty"
printf '[ComPort1]\r\nPort=%s\r\nBaudRate=9600\r\nStopBits=1\r\nDataBits=8\r\nParity=None\r\nFlowControl=None\r\n' \
  "$pty" >"$folder/ComPodesavanja.Ini"

echo "== Zelvan in $folder"
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "no display: Zelvan runs offscreen and its dialogs go to $work/zelvan.log"
  export QT_QPA_PLATFORM=offscreen LABHOST_DIALOGS_TO_STDERR=1
fi
(cd "$folder" && exec ./Zelvan) >"$work/zelvan.log" 2>&1 &
pids+=($!)

echo go >&3
if ! wait_for 60 bash -c "! kill -0 $sim 2>/dev/null"; then
  echo "demo: analyser-sim did not finish within 60 s" >&2
fi
sim_status=0
wait "$sim" || sim_status=$?
cat "$work/sim.out"
if [[ -s "$work/zelvan.log" ]]; then
  echo "== Zelvan said"
  cat "$work/zelvan.log"
fi

echo "== rows stored in $folder/Buffer.mdb (control bytes as tokens)"
sqlite3 -header -column "$folder/Buffer.mdb" "
  SELECT BUF_CdiBuffer AS id,
         replace(replace(replace(replace(BUF_DssCode,
           char(2), '[STX]'), char(3), '[ETX]'), char(13), '[CR]'), char(10), '[LF]') AS text
  FROM Buffer WHERE BUF_CdiBuffer >= $first_new ORDER BY BUF_CdiBuffer"

if ((sim_status != 0)); then
  echo "demo: not every message was answered correctly (analyser-sim exit code $sim_status)" >&2
  exit 1
fi
echo "== done: $count messages answered and stored"
