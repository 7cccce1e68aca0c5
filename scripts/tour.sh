#!/usr/bin/env bash
# Saves a picture of every screen, headless, with a text index.
#
#   bash scripts/tour.sh r7 [FOLDER]    R7 against quarn-sim (or a real controller)
#   bash scripts/tour.sh [FOLDER]       Praxel
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "r7" ]; then
  # Praxel against a quarn-sim of its own: the device starts from the
  # factory and the user's data folders stay untouched.
  folder=${1:-$(mktemp -d "${TMPDIR:-/tmp}/praxel-tour.XXXXXX")}
  mkdir -p "$folder"
  folder=$(cd "$folder" && pwd)
  data=$(mktemp -d "${TMPDIR:-/tmp}/praxel-tour-data.XXXXXX")
  trap 'rm -rf "$data"' EXIT
  status=0
  HOME="$data" XDG_DATA_HOME="$data/share" XDG_CONFIG_HOME="$data/config" XDG_CACHE_HOME="$data/cache" \
    XDG_STATE_HOME="$data/state" XDG_DOCUMENTS_DIR="$data/Dokumente" PRAXEL_SECRET_BACKEND=file \
    QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} bash scripts/run.sh praxel --tour "$folder" || status=$?
  echo "Praxel tour: $folder"
  cat "$folder/index.txt"
  exit "$status"
fi
shift
folder=${1:-$(mktemp -d "${TMPDIR:-/tmp}/r7-tour.XXXXXX")}
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
# Like Praxel's: a quarn-sim of its own, the user's data folders untouched.
data=$(mktemp -d "${TMPDIR:-/tmp}/r7-tour-data.XXXXXX")
trap 'rm -rf "$data"' EXIT
HOME="$data" XDG_DATA_HOME="$data/share" XDG_CONFIG_HOME="$data/config" XDG_CACHE_HOME="$data/cache" \
  XDG_STATE_HOME="$data/state" QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} \
  bash scripts/run.sh r7 --tour "$folder"
echo "R7 tour: $folder"
cat "$folder/index.txt"
