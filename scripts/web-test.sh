#!/usr/bin/env bash
# The browser build in a real Chromium: builds the page (scripts/web-build.sh) with the
# assets of a native build, serves it with the game server on a loopback port and drives
# it with tests/web/browser.test.js (headless, software WebGL); the engine services the
# browser build provides its own way are tested inside the browser first (engine.test.js).
#   scripts/web-test.sh NATIVE_BUILD_DIR      e.g. build/test-release
# The driver (playwright-core, without a browser of its own: the system's Chromium is
# used) is installed from npm into tests/web/node_modules when missing.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
native=$(realpath "${1:?usage: scripts/web-test.sh NATIVE_BUILD_DIR}")
server="$native/server/morselmaw-server"
[ -x "$server" ] || { echo "web-test: no $server (build the native game first)" >&2; exit 1; }
if [ ! -d tests/web/node_modules/playwright-core ]; then
  # npm is not in scripts/packages.txt: a Node.js installed from elsewhere brings its own,
  # which Debian's package would conflict with. Debian's is taken only where none is.
  if ! command -v npm >/dev/null; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "web-test: npm is needed (Debian package npm)" >&2
      exit 1
    fi
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends npm
  fi
  (cd tests/web && npm install --no-audit --no-fund --no-package-lock)
fi
scripts/web-build.sh "$native/assets"
work=$(mktemp -d /tmp/morselmaw-web-test.XXXXXX)
# The pictures the test compared stay for a look afterwards.
mkdir -p build/web/test-pictures
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

# Serves a folder with the game server on a free loopback port; sets `port`.
serve() {
  local name=$1 folder=$2
  "$server" --listen 127.0.0.1:0 --db "sqlite:$work/$name.sqlite" --content data \
    --static "$folder" >"$work/$name.log" 2>&1 &
  pids+=($!)
  port=""
  for _ in $(seq 100); do
    port=$(sed -n 's/^.*morselmaw-server on http:\/\/127\.0\.0\.1:\([0-9]*\),.*$/\1/p' "$work/$name.log" | head -n1)
    [ -n "$port" ] && return 0
    kill -0 "${pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  echo "web-test: the server did not start:" >&2
  cat "$work/$name.log" >&2
  exit 1
}

status=0
echo "-- engine services in the browser"
serve engine build/web/tests-site
node tests/web/engine.test.js "http://127.0.0.1:$port/" >"$work/engine.txt" 2>&1 || status=1
grep -E '^\[  (PASSED|FAILED) |Failure|^\.\./|the tests ended|errors on the console|FAIL' "$work/engine.txt" || true
[ "$status" -eq 0 ] || cat "$work/engine.txt"
echo "-- the game in the browser"
serve game build/web/site
MORSELMAW_WEB_OUT=build/web/test-pictures node tests/web/browser.test.js "http://127.0.0.1:$port/" \
  tests/fixtures/golden/map "$work/game.log" || status=1
exit "$status"
