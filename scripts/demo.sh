#!/usr/bin/env bash
# Runs the program's main job on this machine.
set -euo pipefail
build=${1:-build}
"$build/clarid"
