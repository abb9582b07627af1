#!/usr/bin/env bash
# The same script and seed give the same report headless and in a window (under Xvfb).
# usage: same_report.sh KORVANE SCRIPT
set -euo pipefail
korvane=$1 script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$korvane" --input "$script" >"$work/headless" 2>/dev/null
# The headless screen is 1920 x 1080; the window plays on the same one.
xvfb-run -a -s "-screen 0 1920x1080x24" "$korvane" --window --size 1920x1080 --input "$script" \
  >"$work/window" 2>"$work/window.err" || true
if grep -q "no window" "$work/window.err"; then
  echo "the window did not open:"; grep "no window" "$work/window.err"; exit 1
fi
if ! cmp -s "$work/headless" "$work/window"; then
  echo "the reports differ:"; diff "$work/headless" "$work/window" || true; exit 1
fi
head -1 "$work/window"
