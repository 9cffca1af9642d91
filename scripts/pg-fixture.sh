#!/bin/sh
# The one PostgreSQL server the store tests of a ctest run share (a CTest
# fixture, tests/auto/store/CMakeLists.txt):
#   pg-fixture.sh start DIR   start a throwaway cluster in DIR/cluster and
#                             write its URL to DIR/url
#   pg-fixture.sh stop DIR    stop it
# Nothing to do when WSSGQ_TEST_PG_URL names a server already (as
# scripts/test.sh and .ci/run set it).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 2 ] || { echo "usage: pg-fixture.sh start|stop DIR" >&2; exit 2; }
dir=$2
case $1 in
start)
    mkdir -p "$dir"
    rm -f "$dir/url"
    [ -n "${WSSGQ_TEST_PG_URL:-}" ] && exit 0
    url=$(sh "$here/pg-cluster.sh" start "$dir/cluster")
    printf '%s\n' "$url" > "$dir/url.tmp"
    mv "$dir/url.tmp" "$dir/url"
    ;;
stop)
    if [ -f "$dir/url" ]; then
        rm -f "$dir/url"
        sh "$here/pg-cluster.sh" stop "$dir/cluster"
    fi
    ;;
*)
    echo "usage: pg-fixture.sh start|stop DIR" >&2
    exit 2
    ;;
esac
