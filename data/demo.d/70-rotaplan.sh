# Alternating schedules: the calendar of a weekly rotation, then rotaplan run as a timer
# would run it (no display, no terminal) on pinned days, with the stand-in engine found
# through the registry and the events caught on a socket standing in for the journal.
demo_rotaplan() {
  section "Alternating schedules (sltool rotation plan, rotaplan NAME)"
  local settings=$XDG_CONFIG_HOME/Stowline6 engine=$BUILD/tests/standin/stowline
  local ini=$settings/rotaplan.ini record=$WORK/engine-runs.jsonl journal=$WORK/journal.socket
  mkdir -p "$settings" "$STOWLINE_SYSCONFDIR/Stowline6" "$WORK/tasks"
  printf '[Software\\Stowline6]\nProgram=%s\n' "$engine" > "$STOWLINE_SYSCONFDIR/Stowline6/registry.ini"

  say "a weekly schedule: full backup on Wednesdays, two cycles, differential in between"
  "$SLTOOL" ini set "$ini" Config Count 1
  "$SLTOOL" ini set "$ini" Sched00 Name Docs
  "$SLTOOL" ini set "$ini" Sched00 Task "$WORK/tasks/Docs.buj"
  "$SLTOOL" ini set "$ini" Sched00 Cycles 2
  "$SLTOOL" ini set "$ini" Sched00 Steps 7
  "$SLTOOL" ini set "$ini" Sched00 FirstDay 3
  run "$SLTOOL" ini dump "$ini"
  say "its calendar, one run a day from Monday 2026-03-02 (the second Wednesday also catches up the cycle's full backup)"
  run "$SLTOOL" rotation plan docs --from 2026-03-02 --days 10
  say "the same for values given on the command line: 4 cycles of 5 steps, incremental"
  run "$SLTOOL" rotation plan --cycles 4 --steps 5 --incremental --next-cycle 19 --from 2026-03-02 --days 4

  # Runs rotaplan on a day in a session of its own and prints the events it wrote.
  rotaplan_on() {
    local day=$1
    shift
    say "rotaplan $* on $day (setsid, faketime, no DISPLAY):"
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM STOWLINE_JOURNAL_SOCKET="$journal" \
      STOWLINE_STANDIN_RECORD="$record" FAKETIME_DONT_FAKE_MONOTONIC=1 \
      python3 - "$journal" setsid -w faketime "$day 09:00:00" "$BIN/rotaplan" "$@" <<'PY'
import os, socket, subprocess, sys
sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
if os.path.exists(sys.argv[1]):
    os.remove(sys.argv[1])
sock.bind(sys.argv[1])
sock.setblocking(False)
status = subprocess.call(sys.argv[2:])
print(f"   exit status {status}")
while True:
    try:
        datagram = sock.recv(65536).decode()
    except BlockingIOError:
        break
    fields = dict(line.split("=", 1) for line in datagram.splitlines() if "=" in line)
    strings = [v for k, v in sorted(fields.items()) if k.startswith("STOWLINE_STRING")]
    print(f"   event {fields['STOWLINE_EVENT_ID']} priority {fields['PRIORITY']}: {' | '.join(strings)}")
    print(f"     {fields['MESSAGE']}")
os.remove(sys.argv[1])
PY
  }
  rotaplan_on 2026-03-03 Docs
  rotaplan_on 2026-03-04 Docs
  rotaplan_on 2026-03-04 Docs
  rotaplan_on 2026-03-05 Docs
  sleep 0.5  # a regular start is not waited for
  say "what the stand-in engine was started with:"
  python3 -c 'import json, sys; [print("  ", " ".join(json.loads(l)["arguments"])) for l in open(sys.argv[1])]' "$record"
  say "the stored state (only NextCycle, LastFull and LastDay change):"
  run "$SLTOOL" ini dump "$ini"
  say "the calendar from that state on"
  run "$SLTOOL" rotation plan Docs --from 2026-03-06 --days 3
}
