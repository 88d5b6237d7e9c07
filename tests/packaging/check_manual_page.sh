#!/usr/bin/env bash
# Renders the manual page as man shows it and checks that it renders without a warning, has
# its sections and describes every option that the program's --help lists.
# Usage: check_manual_page.sh PAGE PROGRAM
set -euo pipefail
page=$1
program=$2

warnings=$(mktemp)
trap 'rm -f "$warnings"' EXIT
rendered=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>"$warnings")
if [[ -s $warnings ]]; then
  echo "man reports:" >&2
  cat "$warnings" >&2
  exit 1
fi

for section in NAME SYNOPSIS DESCRIPTION OPTIONS "MIDI SYSTEMS" FILES ENVIRONMENT "EXIT STATUS" \
  "SEE ALSO"; do
  grep -qx "$section" <<<"$rendered" || { echo "The page has no section $section" >&2; exit 1; }
done

help=$(QT_QPA_PLATFORM=offscreen "$program" --help 2>/dev/null)
options=$(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u)
[[ -n $options ]] || { echo "$program --help lists no option" >&2; exit 1; }
for option in $options; do
  grep -qF -- "$option" <<<"$rendered" || { echo "The page does not describe $option" >&2; exit 1; }
done
echo "The page renders and describes $(wc -w <<<"$options") options"
