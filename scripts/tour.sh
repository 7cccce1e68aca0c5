#!/usr/bin/env bash
# Saves a picture of every screen, headless, with a text index.
#
#   bash scripts/tour.sh r7 [FOLDER]    R7 against quarn-sim (or a real controller)
#   bash scripts/tour.sh [FOLDER]       Praxel
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "r7" ]; then
  if [ ! -x build/default/shell/praxel ]; then
    echo "Praxel's tour cannot run yet: its windows are not built."
    exit 0
  fi
  echo "Praxel's tour is not part of this script yet."
  exit 1
fi
shift
folder=${1:-$(mktemp -d "${TMPDIR:-/tmp}/r7-tour.XXXXXX")}
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} bash scripts/run.sh r7 --tour "$folder"
echo "R7 tour: $folder"
cat "$folder/index.txt"
