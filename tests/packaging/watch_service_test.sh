# The watcher's user unit passes systemd-analyze verify (where the tool exists), and the
# desktop hook hands notify-send the message as arguments of their own, the urgency
# following the priority.
#   watch_service_test.sh UNIT PROGRAM HOOK
set -uo pipefail
unit=$1
program=$2
hook=$3
source "$(dirname "$0")/common.sh"

# --- the hook, with notify-send replaced by a script that prints its arguments ------------
mkdir -p "$work/bin"
cat >"$work/bin/notify-send" <<'SCRIPT'
#!/bin/sh
for word; do printf '[%s]\n' "$word"; done
SCRIPT
chmod +x "$work/bin/notify-send"
check_hook() {  # PRIORITY TITLE MESSAGE EXPECTED
  local shown
  shown=$(env -i PATH="$work/bin:/usr/bin:/bin" CLARID_PRIORITY="$1" CLARID_TITLE="$2" \
    CLARID_MESSAGE="$3" "$hook" 2>&1)
  [[ $shown == "$4" ]] || fail "the hook for priority $1 showed:"$'\n'"$shown"$'\n'"not:"$'\n'"$4"
}
check_hook 9 '-u low' 'text $(touch made) "q"' \
  $'[--app-name=Clarid]\n[--urgency=critical]\n[--]\n[-u low]\n[text $(touch made) "q"]'
check_hook 8 'T' $'two\nlines' $'[--app-name=Clarid]\n[--urgency=critical]\n[--]\n[T]\n[two\nlines]'
check_hook 7 '' 'm' $'[--app-name=Clarid]\n[--urgency=normal]\n[--]\n[Clarid]\n[m]'
check_hook -3 'T' 'm' $'[--app-name=Clarid]\n[--urgency=normal]\n[--]\n[T]\n[m]'
[[ -e made ]] && fail "the hook ran a part of the message"

# --- the unit ------------------------------------------------------------------------------
if ! command -v systemd-analyze >/dev/null; then
  echo "SKIP: systemd-analyze is not installed (Debian package systemd)"
  ((failures == 0)) || exit 1
  exit 77
fi
# The program under test stands where the unit names clarid; the user manager's runtime
# folder is a private one, so no session is needed.
sed "s|^ExecStart=clarid |ExecStart=$program |" "$unit" >"$work/clarid-watch.service"
grep -q "^ExecStart=$program " "$work/clarid-watch.service" || fail "the unit's ExecStart does not start with clarid"
mkdir -m 700 "$work/runtime"
verified=$(XDG_RUNTIME_DIR="$work/runtime" systemd-analyze --user verify --man=no \
  "$work/clarid-watch.service" 2>&1)
status=$?
((status == 0)) || fail "systemd-analyze verify ended with $status"
[[ -z $verified ]] || fail "systemd-analyze verify says:"$'\n'"$verified"

((failures == 0)) || exit 1
echo "ok"
