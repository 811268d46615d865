#!/usr/bin/env bash
# The main job: builds the programs, lays out a program folder with fresh databases,
# starts the analyser simulator on a pseudo-terminal and the programs, and shows the
# results arriving. Folder: ./run (kept between runs; its databases are never overwritten).
# --postgres: two workstations on one throwaway local PostgreSQL server, in ./run-postgres.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh run
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLABHOST_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target Zelvan Velmar Arhiva analyser-sim velmar-folder velmar-print 2>/dev/null \
  || cmake --build "$build" -j"$(nproc)"
if [ "${1:-}" = "--postgres" ]; then
  shift
  exec bash tools/demo_postgres.sh "$build" "${RUN_DIR:-run-postgres}" "$@"
fi
exec bash tools/demo.sh "$build" "${RUN_DIR:-run}" "$@"
