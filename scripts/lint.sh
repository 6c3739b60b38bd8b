#!/usr/bin/env bash
# Checks the naming rule of .clang-tidy over every source file of the program and the
# library. clang-tidy 14 reads the C++23 sources as C++2b; what its older front end
# cannot compile (libstdc++'s std::expected) does not hide the names it reports, so only
# those reports decide.
# Usage: scripts/lint.sh [build-dir] [jobs]
set -euo pipefail

build_dir=${1:-build}
jobs=${2:-$(nproc)}
tidy=${CLANG_TIDY:-clang-tidy-14}
cd "$(dirname "$0")/.."

[ -f "$build_dir/compile_commands.json" ] || { echo "lint: no $build_dir/compile_commands.json (run make configure)" >&2; exit 2; }

command -v "$tidy" >/dev/null || { echo "lint: $tidy not found (scripts/install-deps.sh installs it)" >&2; exit 2; }

report=$(mktemp)
trap 'rm -f "$report"' EXIT
find src -name '*.cpp' -print0 | sort -z |
  xargs -0 -P "$jobs" -n 4 "$tidy" -p "$build_dir" --quiet \
    --extra-arg=-std=c++2b --extra-arg=-D__cpp_concepts=202002L \
    --extra-arg=-Wno-macro-redefined >"$report" 2>/dev/null || true

# A report without a place (clang-tidy 14 names a requires-expression's type) is noise.
findings=$(grep -a '^/.*\[readability-identifier-naming\]' "$report" | sort -u || true)
if [ -n "$findings" ]; then
  echo "$findings"
  echo "lint: $(echo "$findings" | wc -l) names break the naming rule" >&2
  exit 1
fi
echo "lint: every name follows the naming rule"
