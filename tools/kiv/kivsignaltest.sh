#!/usr/bin/env bash
# The client program ends cleanly on SIGTERM and on SIGINT. It is started
# without a profile (the connection screen) and signalled once its core runs
# (its log file exists); it must then exit with status 0.
#
#   kivsignaltest.sh PATH_TO_KIV
set -u
KIV="$1"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

for signal in TERM INT; do
  dir="$WORK/$signal"
  "$KIV" -settings_path "$dir" -log_path "$dir/logs" >"$WORK/$signal.out" 2>&1 &
  pid=$!
  for _ in $(seq 1200); do
    [[ -s "$dir/logs/log1.txt" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -"$signal" "$pid" 2>/dev/null
  wait "$pid"
  status=$?
  if [[ $status -ne 0 ]]; then
    tail -20 "$WORK/$signal.out"
    echo "kiv exited with status $status on SIG$signal"
    exit 1
  fi
done
echo "kiv ended cleanly on SIGTERM and SIGINT"
