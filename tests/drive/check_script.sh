#!/bin/sh
# Runs one `quillet drive` script as a host developer would and compares what it prints
# with the expected output beside it (NAME.drive -> NAME.out). Header comments of the
# script set up the run:
#   # args: --param Locale=../locale     words added before the script's name
#   # env: LANG=de_DE.UTF-8              variables for the run
#   # exit: 1                            the expected exit code (default 0)
#   # servers:                           the upload tests' FTP server and posting acceptor
#                                        run meanwhile; "{ftp}" and "{post}" in the args
#                                        name them (see with_servers.py)
# The script runs in its own folder, with a registry of its own.
set -u
quillet="$1"
script="$2"
expected="${script%.drive}.out"
dir=$(cd "$(dirname "$script")" && pwd)
name=$(basename "$script")
args=$(sed -n 's/^# args: *//p' "$script" | tr '\n' ' ')
vars=$(sed -n 's/^# env: *//p' "$script" | tr '\n' ' ')
want_status=$(sed -n 's/^# exit: *\([0-9][0-9]*\).*/\1/p' "$script" | head -n 1)
want_status=${want_status:-0}
servers=
if grep -q '^# servers:' "$script"; then
  servers="/usr/bin/python3 $(cd "$(dirname "$0")" && pwd)/with_servers.py"
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$dir" || exit 2
# shellcheck disable=SC2086  # the header's words are meant to split
env QUILLET_REGISTRY="$work/registry.db" $vars ${servers:+$servers "$work"} "$quillet" drive \
  $args "$name" >"$work/out" 2>"$work/err"
status=$?
if [ "$status" -ne "$want_status" ]; then
  echo "$name: exit code $status, expected $want_status; standard error:" >&2
  cat "$work/err" >&2
  exit 1
fi
if ! diff -u "$expected" "$work/out"; then
  echo "$name: the output differs from $(basename "$expected") (standard error below)" >&2
  cat "$work/err" >&2
  exit 1
fi
