#!/usr/bin/env bash
# scripts/install-deps against a stand-in apt-get that finds the lock held a number of
# times: it waits and goes on when the lock is freed in time, and gives up with a message
# when not; and against a stand-in npm: the browser tests' packages are installed when
# missing or installed from another lock file, and only then.
# usage: install_deps_test.sh PATH/TO/install-deps
set -uo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
# Every package is missing.
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
# apt-get: held for the first $HELD calls, then succeeds; each call is logged.
cat >"$work/bin/apt-get" <<'FAKE'
#!/bin/sh
count=$(($(cat "$WORK/calls" 2>/dev/null || echo 0) + 1))
echo "$count" >"$WORK/calls"
echo "$*" >>"$WORK/log"
if [ "$count" -le "$HELD" ]; then
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
exit 0
FAKE
# npm: logs its call and installs nothing but the folder.
cat >"$work/bin/npm" <<'FAKE'
#!/bin/sh
echo "npm $*" >>"$WORK/npm-log"
mkdir -p node_modules
FAKE
chmod +x "$work/bin/"*
mkdir "$work/npm"
echo '{"lockfileVersion": 3}' >"$work/npm/package-lock.json"
export INSTALL_DEPS_NPM_DIR="$work/npm"

failures=0
# held, wait allowed, expected status, expected calls, expected part of the messages
run_case() {
  local held=$1 wait=$2 want_status=$3 want_calls=$4 want_message=$5
  rm -f "$work/calls" "$work/log"
  local out status=0
  out=$(WORK=$work HELD=$held INSTALL_DEPS_LOCK_WAIT=$wait INSTALL_DEPS_LOCK_POLL=0 \
    PATH="$work/bin:$PATH" bash "$script" 2>&1) || status=$?
  local calls
  calls=$(cat "$work/calls")
  if [[ $status -ne $want_status || $calls -ne $want_calls || $out != *"$want_message"* ]]; then
    echo "FAIL: held $held, wait $wait: status $status (want $want_status)," \
      "calls $calls (want $want_calls)"
    echo "$out"
    failures=$((failures + 1))
  fi
}

run_case 0 10 0 2 "install-deps: installing"
run_case 2 10 0 4 "another package manager holds apt's lock; waiting"
run_case 1000 0 100 1 "still holds apt's lock after 0 s"
# npm ci runs when node_modules is missing, not again while the lock file is the same, and
# again when the lock file changes. (The lock is held for no call here.)
npm_case() {
  local want_calls=$1 what=$2
  rm -f "$work/npm-log"
  WORK=$work HELD=0 INSTALL_DEPS_LOCK_WAIT=0 INSTALL_DEPS_LOCK_POLL=0 PATH="$work/bin:$PATH" \
    bash "$script" >/dev/null 2>&1 || true
  local calls=0
  [[ -f $work/npm-log ]] && calls=$(grep -c '^npm ci' "$work/npm-log")
  if [[ $calls -ne $want_calls ]]; then
    echo "FAIL: npm ci ran $calls times (want $want_calls) $what"
    failures=$((failures + 1))
  fi
}
rm -rf "$work/npm/node_modules"
npm_case 1 "without node_modules"
npm_case 0 "with node_modules from the same lock file"
echo '{"lockfileVersion": 3, "changed": true}' >"$work/npm/package-lock.json"
npm_case 1 "after the lock file changed"
exit $((failures > 0))
