#!/usr/bin/env bash
# Configures (once) and builds everything into build/.
# LANX_WERROR=ON in the environment turns warnings into errors (CI).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
# Let ccache share results between checkouts in different folders (CI clones afresh).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
[ -f build/build.ninja ] || cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  ${LANX_WERROR:+-DLANX_WERROR="$LANX_WERROR"}
# LANX_WERROR=ON or OFF in the environment sets the option on an existing build folder too;
# unset, the folder keeps what it was configured with.
if [ -n "${LANX_WERROR:-}" ] &&
    ! grep -qx "LANX_WERROR:BOOL=$LANX_WERROR" build/CMakeCache.txt; then
  cmake -S . -B build -DLANX_WERROR="$LANX_WERROR"
fi
cmake --build build -j 2
