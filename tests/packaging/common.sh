# Sourced first by the packaging tests (source "$(dirname "$0")/common.sh"): `fail` prints
# its words after "FAIL: " and counts the problem in `failures`, and `work` is a fresh
# folder that goes when the script ends, after the script's own `before_cleanup` when it
# defines one (a server to stop, packages to purge).
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
work=$(mktemp -d)
cleanup() {
  if declare -F before_cleanup >/dev/null; then before_cleanup; fi
  rm -rf "$work"
}
trap cleanup EXIT
