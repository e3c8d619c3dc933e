#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine, checks that no files of src/ include each other in a cycle
# and that every C++ file is laid out as .clang-format says,
# builds, starts a throwaway PostgreSQL 15 server, and runs every test on SQLite and on
# PostgreSQL. Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
# Files of src/ that include each other in a cycle, and C++ files that clang-format would lay
# out differently, fail the run before anything is built.
"$root/scripts/check-include-cycles"
"$root/scripts/check-format"
# CI lets no warning land; elsewhere a warning stays a warning.
if [ -n "${CI:-}" ] && [ "${CI:-}" != false ]; then
  export LANX_WERROR=ON
fi
"$root/scripts/build.sh"
source "$root/scripts/pg-cluster.sh"
pg_cluster_start
trap pg_cluster_stop EXIT
export LANX_TEST_PG="127.0.0.1:$PG_PORT" LANX_TEST_PG_USER=postgres
cd "$root/build"
ctest --output-on-failure --timeout 900 "$@"
