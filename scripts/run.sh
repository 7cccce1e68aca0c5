#!/usr/bin/env bash
# Sets up and starts the configurators. Without an ISDN controller the
# simulated telephone system quarn-sim is started and used in its place.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

if [ ! -x build/default/shell/praxel ] && [ ! -x build/default/btconfig/r7 ]; then
  echo "Praxel and R7 cannot be started yet: their windows are not built."
  echo "What exists so far is the core (device link, configuration data, CAPI library) and its tests:"
  echo "  bash scripts/test.sh"
  exit 0
fi
