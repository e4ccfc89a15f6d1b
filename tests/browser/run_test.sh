#!/usr/bin/env bash
# Runs one browser test file with node's test runner, after checking that what it needs is
# installed. usage: run_test.sh NAME.test.mjs  (environment: QUILLET_BIN, QUILLET_CHROMIUM,
# QUILLET_SCREENSHOTS, QUILLET_TIME_SCALE)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
chromium=${QUILLET_CHROMIUM:-/usr/bin/chromium}
missing=()
command -v node >/dev/null || missing+=("node (Node.js)")
[[ -d $here/node_modules/playwright-core ]] || missing+=("tests/browser/node_modules (npm ci in tests/browser)")
[[ -x $chromium ]] || missing+=("Chromium at $chromium")
if ((${#missing[@]} > 0)); then
  echo "browser tests: missing ${missing[*]}; scripts/install-deps installs them" >&2
  exit 1
fi
cd "$here"
exec node --test --test-concurrency=1 "$1"
