#!/usr/bin/env bash
# The long stress run, on SQLite and then on PostgreSQL (a throwaway server of its own, stopped
# at the end): workstations on one set for the minutes given, kill -9 at random moments of their
# work, server connections terminated in the middle of a transaction, and the books checked
# after every fault. Prints each backend's figures; exits non-zero when an invariant broke.
#   scripts/stress.sh [minutes, default 10] [workstations, default 8] [kills, default 240]
# Builds lanx-stress first (in build/, as scripts/build.sh configures it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-10}
workstations=${2:-8}
kills=${3:-240}
[ -f "$root/build/build.ninja" ] || "$root/scripts/build.sh"
cmake --build "$root/build" --target lanx-stress
source "$root/scripts/pg-cluster.sh"
pg_cluster_start
trap pg_cluster_stop EXIT
export LANX_TEST_PG="127.0.0.1:$PG_PORT" LANX_TEST_PG_USER=postgres
status=0
for provider in sqlite postgresql; do
  LANX_TEST_PROVIDER=$provider "$root/build/bin/lanx-stress" --workstations "$workstations" \
    --seconds $((minutes * 60)) --kills "$kills" --drops $((minutes * 6)) || status=1
done
exit $status
