#!/usr/bin/env bash
# Updates a simulated head station with a freshly made package through the updater's windows and
# checks that the head station received exactly the application and file package it should.
#   hid/ulvaster/demo/run-demo.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/monitor/package/zd-mkpkg" "$work/firmware.pkg" --image-length 0x12000 --files 4 --version 0x1123 \
  --expect "$work/expected"
echo "package: $work/firmware.pkg"

ZANDROLIX_HID_BACKEND=simulated ZANDROLIX_HID_SIM_DEVICES=1 ZANDROLIX_HID_SIM_RECEIVED="$work/received" \
  QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/hid/ulvaster/ulvaster-demo" "$work/firmware.pkg"

cmp "$work/expected/application.bin" "$work/received/application.bin"
cmp "$work/expected/filepackage.bin" "$work/received/filepackage.bin"
echo "the simulated head station received the expected application ($(stat -c %s "$work/received/application.bin") bytes)" \
  "and file package ($(stat -c %s "$work/received/filepackage.bin") bytes)"
