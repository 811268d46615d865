#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running need, when missing.
# Usage: scripts/deps.sh [run]   ("run" adds what the demonstration needs: Xvfb, sqlite3)
set -euo pipefail

packages=(cmake make g++ dpkg-dev pkg-config qt6-base-dev qt6-serialport-dev libqt6sql6-sqlite
          qt6-charts-dev qt6-tools-dev qt6-l10n-tools libqt6opengl6-dev libgl-dev libsqlite3-dev libbenchmark-dev fonts-liberation sqlite3
          poppler-utils python3 python3-hl7
          libpq-dev libqt6sql6-psql postgresql)
if [ "${1:-}" = "run" ]; then
    packages+=(xvfb xauth)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    $sudo_cmd apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
