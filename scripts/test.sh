#!/usr/bin/env bash
# Builds everything from a clean build folder and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
build=${BUILD_DIR:-build-test}
rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"
# A throwaway PostgreSQL server for the tests of the second engine, stopped afterwards.
pg=$(mktemp -d /tmp/labhost-pg.XXXXXX)
trap 'bash scripts/pg.sh stop "$pg"' EXIT
bash scripts/pg.sh start "$pg"
export LABHOST_PG_INI="$pg/Baza.ini" LABHOST_PG_REQUIRED=1
(cd "$build" && ctest --output-on-failure -j1)
