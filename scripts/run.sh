#!/usr/bin/env bash
# Sets up and starts the configurators. Without an ISDN controller the
# simulated telephone system quarn-sim is started and used in its place.
#
#   bash scripts/run.sh [praxel|r7] [program arguments...]
#
# No controller means: no usable /dev/capi20 and no ~/.capi20rc. Then
# quarn-sim runs on a free port with its state in the user's data folder
# (the device's configuration survives), and the program gets a private HOME
# whose .capi20rc points libcapi20 at it (libcapi20 reads $HOME/.capi20rc,
# else /etc/capi20.conf); the user's own folders stay in use through the XDG
# variables. A user's ~/.capi20rc is never touched.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)"

program=praxel
case "${1:-}" in
  praxel) shift ;;
  r7) program=r7; shift ;;
esac
case "$program" in
  praxel) binary=build/default/shell/praxel ;;
  r7) binary=build/default/btconfig/r7 ;;
esac

if [ ! -x "$binary" ]; then
  echo "$binary is not built yet."
  exit 1
fi

have_controller() {
  { [ -e /dev/capi20 ] && [ -r /dev/capi20 ] && [ -w /dev/capi20 ]; } || [ -e "$HOME/.capi20rc" ]
}

if have_controller; then
  exec "$binary" "$@"
fi

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
state_dir="$data_home/Brint"
mkdir -p "$state_dir"
sim_home=$(mktemp -d "${TMPDIR:-/tmp}/praxel-sim-home.XXXXXX")
sim_out="$sim_home/quarn-sim.out"
build/default/simulator/quarn-sim --port 0 --state "$state_dir/quarn-sim.state" >"$sim_out" 2>"$sim_home/quarn-sim.err" &
sim_pid=$!
cleanup() {
  kill "$sim_pid" 2>/dev/null || true
  wait "$sim_pid" 2>/dev/null || true
  rm -rf "$sim_home"
}
trap cleanup EXIT

port=
for _ in $(seq 1 100); do
  port=$(sed -n 's/^quarn-sim listening on 127\.0\.0\.1:\([0-9]*\) .*/\1/p' "$sim_out")
  [ -n "$port" ] && break
  if ! kill -0 "$sim_pid" 2>/dev/null; then
    cat "$sim_home/quarn-sim.err" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "quarn-sim did not start." >&2
  exit 1
fi
echo "No ISDN controller found: using the simulated telephone system on 127.0.0.1:$port"
echo "(its state: $state_dir/quarn-sim.state)"
echo "REMOTE rcapi 127.0.0.1 $port" >"$sim_home/.capi20rc"

# The user's own folders, fixed before HOME changes.
config_home=${XDG_CONFIG_HOME:-$HOME/.config}
cache_home=${XDG_CACHE_HOME:-$HOME/.cache}
state_home=${XDG_STATE_HOME:-$HOME/.local/state}
documents=${XDG_DOCUMENTS_DIR:-$(xdg-user-dir DOCUMENTS 2>/dev/null || echo "$HOME/Documents")}
HOME="$sim_home" XDG_CONFIG_HOME="$config_home" XDG_DATA_HOME="$data_home" XDG_CACHE_HOME="$cache_home" \
  XDG_STATE_HOME="$state_home" XDG_DOCUMENTS_DIR="$documents" "$binary" "$@"
