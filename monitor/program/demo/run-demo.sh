#!/usr/bin/env bash
# The monitor Ferrovane on the offscreen platform against three simulated head stations: a config.ini
# naming their data servers (one with a stored password), the program run for a few seconds, and
# what its device rows show printed ("row <n>: name | serial # | sw rev. | uptime | URL (port) |
# icon <i>", then the global light's picture index). Closing rewrites config.ini, which is checked
# to keep the stored password. Then one remote firmware update runs through the monitor's remote update
# window (ferrovane-update-demo, offscreen) against a simulated head station with its update side: the
# package is checked, sent and applied, and the station restarts with the package's version.
#   monitor/program/demo/run-demo.sh BUILD_DIR
set -euo pipefail
build=$(realpath -m -- "$1")
work=$(mktemp -d)
sim_pid=""
update_pid=""
stop() {
  if [[ -n "$1" ]] && kill -0 "$1" 2>/dev/null; then
    kill -TERM "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
cleanup() {
  stop "$sim_pid"
  stop "$update_pid"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
export ZANDROLIX_PIPE_DIR="$work/pipes" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" QT_QPA_PLATFORM=offscreen
mkdir -m 0700 "$work/pipes"

"$build/tools/headstation-sim/headstation-sim" --sides http --count 3 --password secret >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for ((i = 0; i < 100; i++)); do
  [[ $(grep -c ' http ' "$work/sim.out" || true) -ge 3 ]] && break
  sleep 0.1
done
if [[ $(grep -c ' http ' "$work/sim.out" || true) -lt 3 ]]; then
  echo "demo: the simulated head stations did not start" >&2
  cat "$work/sim.err" >&2
  exit 1
fi

# "secret" in config.ini's stored form.
stored='zsC+zcDP'
settings="$XDG_CONFIG_HOME/veldquarn/Ferrovane"
mkdir -p "$settings"
{
  echo '[RemoteHosts]'
  n=0
  while read -r _ _ _ endpoint; do
    echo "Host$n=${endpoint%:*}"
    echo "Port$n=${endpoint##*:}"
    if [[ $n -eq 0 ]]; then
      echo "User$n=admin"
      echo "Pass$n=$stored"
    fi
    n=$((n + 1))
  done < <(grep ' http ' "$work/sim.out")
} >"$settings/config.ini"
echo "config.ini:"
sed 's/^/  /' "$settings/config.ini"

ZANDROLIX_FERROVANE_REPORT=4 timeout 60 "$build/monitor/program/Ferrovane" | tee "$work/rows"
rows=$(grep -c '^row ' "$work/rows" || true)
if [[ "$rows" -ne 3 ]] || grep -q 'Connecting\.\.\.' "$work/rows"; then
  echo "demo: Ferrovane did not show the three simulated head stations" >&2
  exit 1
fi
if ! grep -q "^Pass0=$stored" "$settings/config.ini"; then
  echo "demo: closing Ferrovane did not keep the stored password" >&2
  exit 1
fi
echo "Ferrovane saved config.ini on close, stored password unchanged"

# A remote firmware update: a head station at V1.302 with its update side (restarting 5 s after an
# accepted update), a package of version V1.310, the update through the remote update window.
"$build/tools/headstation-sim/headstation-sim" --sides update --count 1 --password secret --version V1.302 \
  --restart-delay 5 >"$work/update-sim.out" 2>"$work/update-sim.err" &
update_pid=$!
for ((i = 0; i < 100; i++)); do
  grep -q ' update ' "$work/update-sim.out" && break
  sleep 0.1
done
http_endpoint=$(grep ' http ' "$work/update-sim.out" | head -n 1 | cut -d' ' -f4)
if [[ -z "$http_endpoint" ]]; then
  echo "demo: the simulated head station with its update side did not start" >&2
  cat "$work/update-sim.err" >&2
  exit 1
fi
"$build/monitor/package/zd-mkpkg" "$work/firmware.pkg" --image-length 0x9000 --files 2 --version 0x1136 >/dev/null
if ! timeout 420 "$build/monitor/program/ferrovane-update-demo" --host "${http_endpoint%:*}" \
  --port "${http_endpoint##*:}" --user admin --password secret --package "$work/firmware.pkg"; then
  echo "demo: the remote firmware update did not end with the new version" >&2
  cat "$work/update-sim.err" >&2
  exit 1
fi
echo "remote update applied: the head station runs the package's version"
