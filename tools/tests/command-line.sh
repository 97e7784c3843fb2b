#!/bin/sh
# The command-line conventions (tools/ToolHelp.h), kept by every program
# given: "--help" prints the usage on standard output, nothing on standard
# error, status 0. A program given after "--" needs arguments: run without
# any it is a wrong command line, status 2 with the usage on standard error.
# A program given as "python3:FILE" runs through Python.
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export XDG_CONFIG_HOME="$dir/config"
failed=0
needs_arguments=0
for program in "$@"; do
  if [ "$program" = "--" ]; then
    needs_arguments=1
    continue
  fi
  case $program in
    python3:*) run="python3 ${program#python3:}" ;;
    *) run=$program ;;
  esac
  name=$(basename "${program#python3:}")
  # shellcheck disable=SC2086 # "python3 FILE" is two words
  timeout 60 $run --help > "$dir/out" 2> "$dir/err" < /dev/null
  status=$?
  if [ "$status" -ne 0 ] || ! grep -qi usage "$dir/out" || [ -s "$dir/err" ]; then
    echo "$name --help: status $status (0 wanted), the usage on standard output, nothing on standard error:"
    cat "$dir/out" "$dir/err"
    failed=1
  fi
  [ "$needs_arguments" -eq 1 ] || continue
  # shellcheck disable=SC2086
  timeout 60 $run > "$dir/out" 2> "$dir/err" < /dev/null
  status=$?
  if [ "$status" -ne 2 ] || ! grep -qi usage "$dir/err"; then
    echo "$name without arguments: status $status (2 wanted), the usage on standard error:"
    cat "$dir/out" "$dir/err"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "command line: every program keeps the conventions"
