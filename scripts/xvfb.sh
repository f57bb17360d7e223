# Sourced by scripts: starts one Xvfb on a free display.
# kiv_start_xvfb DIR: starts the server with its log in DIR, sets XVFB_PID and
# exports DISPLAY. Xvfb chooses a free display itself and writes its number to
# -displayfd only once it accepts connections, so runs that share a machine
# never race for a display number. -noreset: by default the server resets when
# its last client leaves, and a test that connects during that reset fails to
# start; parallel tests cross zero clients often. Local socket only; the client limit leaves
# room for every test process that runs at once.
kiv_start_xvfb() {
  local dir="$1" file="$1/xvfb.display"
  : >"$file"
  Xvfb -displayfd 3 -nolisten tcp -noreset -maxclients 512 -screen 0 1920x1080x24 \
    3>"$file" 2>"$dir/xvfb.log" &
  XVFB_PID=$!
  local i
  for ((i = 0; i < 600; i++)); do
    if [[ -s $file ]] && grep -q '^[0-9][0-9]*$' "$file"; then
      export DISPLAY=":$(head -n1 "$file")"
      return 0
    fi
    if ! kill -0 "$XVFB_PID" 2>/dev/null; then break; fi
    sleep 0.1
  done
  echo "Xvfb did not start:" >&2
  cat "$dir/xvfb.log" >&2
  return 1
}
