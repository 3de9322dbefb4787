#!/usr/bin/env bash
# Builds the browser version of the game with Debian's Emscripten into build/web; the page,
# its script, its WebAssembly and its asset package end up in build/web/site.
#   scripts/web-build.sh ASSET_DIR
# ASSET_DIR holds the generated art and sounds (build/<preset>/assets of a native build).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
assets=$(realpath "${1:?usage: scripts/web-build.sh ASSET_DIR}")
if [ ! -f "$assets/FontRaw.fnt" ]; then
  echo "web-build: $assets holds no generated assets (build the native game first)" >&2
  exit 1
fi
# Debian's JavaScript modules (the optimiser's parser) for a Node.js that does not look there.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
if [ ! -f build/web/build.ninja ]; then
  emcmake cmake -S tools/web -B build/web -G Ninja -DMORSELMAW_WEB_ASSETS="$assets" >/dev/null
else
  cmake -S tools/web -B build/web -DMORSELMAW_WEB_ASSETS="$assets" >/dev/null
fi
cmake --build build/web --parallel "${MORSELMAW_JOBS:-$(nproc)}"
