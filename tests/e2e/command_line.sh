#!/usr/bin/env bash
# The game's command line, without a terminal: help, version, and every kind of wrong option
# refused with the usage on stderr and exit 2 before the terminal is touched.
# Usage: command_line.sh path/to/veloran
set -uo pipefail
game="$1"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# The first of --help and --version acts, whatever follows it.
for args in "--help" "-h" "--help --version" "--clock 07:01:52.15 --help" "-h --frobnicate"; do
  # shellcheck disable=SC2086  # the options are split as a shell would
  "$game" $args >"$dir/out" 2>"$dir/err" </dev/null
  [ $? -eq 0 ] && grep -q '^Usage: veloran' "$dir/out" && [ ! -s "$dir/err" ] || fail "'$args'"
done
for args in "--version" "--version --help"; do
  # shellcheck disable=SC2086
  "$game" $args >"$dir/out" 2>"$dir/err" </dev/null
  [ $? -eq 0 ] && grep -Eq '^veloran [0-9]' "$dir/out" || fail "'$args': $(cat "$dir/out")"
done
# Help that cannot be written is a failure, and says so.
for args in "--help" "--version"; do
  "$game" $args >/dev/full 2>"$dir/err" </dev/null
  status=$?
  [ "$status" -eq 1 ] && grep -q "cannot write" "$dir/err" || fail "'$args' >/dev/full exits with $status"
done

while IFS='|' read -r args says; do
  # shellcheck disable=SC2086  # the options are split as a shell would
  "$game" $args >"$dir/out" 2>"$dir/err" </dev/null
  status=$?
  [ "$status" -eq 2 ] || fail "'$args' exits with $status"
  grep -q "$says" "$dir/err" && grep -q '^Usage: veloran' "$dir/err" || fail "'$args': $(cat "$dir/err")"
  [ ! -s "$dir/out" ] || fail "'$args' wrote to stdout"
done <<'CASES'
--frobnicate|unknown option '--frobnicate'
--frobnicate --help|unknown option '--frobnicate'
--clock|a clock time is needed after '--clock'
--clock 24:00:00.00|not a clock time
--clock 7:01:52.15|not a clock time
--clock 07:01:52.15 more|unknown option 'more'
CASES
[ "$failed" -eq 0 ] && echo "command line: all checks passed"
exit "$failed"
