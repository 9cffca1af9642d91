#!/bin/sh
# A throwaway PostgreSQL 15 cluster for tests.
#   pg-cluster.sh start DIR   create (first time) and start a cluster in DIR;
#                             prints postgresql://USER@127.0.0.1:PORT/wssgq_test
#   pg-cluster.sh stop DIR    stop it
# Listens on 127.0.0.1 only, trust authentication on loopback for one
# generated user. Independent of any system cluster the package may run.
set -eu

PGBIN=${PGBIN:-/usr/lib/postgresql/15/bin}
RUNAS_USER=wssgqpg

die() { echo "pg-cluster.sh: $*" >&2; exit 1; }

[ $# -eq 2 ] || die "usage: pg-cluster.sh start|stop DIR"
cmd=$1
dir=$2
[ -x "$PGBIN/initdb" ] || die "PostgreSQL 15 not found in $PGBIN"

mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
data="$dir/data"

# Run a server binary as a non-root user.
if [ "$(id -u)" -eq 0 ]; then
    if ! id "$RUNAS_USER" >/dev/null 2>&1; then
        useradd --system --no-create-home --shell /usr/sbin/nologin "$RUNAS_USER" 2>/dev/null \
            || id "$RUNAS_USER" >/dev/null 2>&1 || die "cannot create user $RUNAS_USER"
    fi
    chown -R "$RUNAS_USER" "$dir"
    # Parent folders are not opened up: DIR must already be reachable.
    runuser -u "$RUNAS_USER" -- test -w "$dir" \
        || die "$dir is not reachable by user $RUNAS_USER (choose a folder under /tmp)"
    as_pg() { runuser -u "$RUNAS_USER" -- "$@"; }
else
    as_pg() { "$@"; }
fi

port_free() {
    ! ss -Htln "sport = :$1" 2>/dev/null | grep -q . \
        && ! "$PGBIN/pg_isready" -q -h 127.0.0.1 -p "$1" >/dev/null 2>&1
}

# Chooses a free port and starts the server there; fd 9 is the lock file,
# held until the server listens (the server itself does not inherit it).
start_server() {
    flock 9
    port=55432
    while ! port_free "$port"; do
        port=$((port + 1))
        [ "$port" -lt 55532 ] || die "no free port from 55432"
    done
    printf '%s\n' "$port" > "$dir/port"
    as_pg "$PGBIN/pg_ctl" -D "$data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off" start >/dev/null 9>&- \
        || { cat "$dir/server.log" >&2; die "server did not start"; }
}

case "$cmd" in
start)
    user="wssgq_$(od -An -N4 -tx1 /dev/urandom | tr -d ' \n')"
    if [ ! -f "$data/PG_VERSION" ]; then
        printf '%s\n' "$user" > "$dir/user"
        [ "$(id -u)" -eq 0 ] && chown "$RUNAS_USER" "$dir/user"
        as_pg "$PGBIN/initdb" -D "$data" -U "$user" -A reject --no-sync -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
            || { cat "$dir/initdb.log" >&2; die "initdb failed"; }
        cat > "$data/pg_hba.conf" <<HBA
# Loopback only, one generated user.
host all $user 127.0.0.1/32 trust
HBA
        [ "$(id -u)" -eq 0 ] && chown "$RUNAS_USER" "$data/pg_hba.conf"
    fi
    user=$(cat "$dir/user")
    if [ -f "$dir/port" ] && as_pg "$PGBIN/pg_ctl" status -D "$data" >/dev/null 2>&1; then
        port=$(cat "$dir/port")
    else
        # Test executables start clusters in parallel: choosing a port and
        # binding it happen under one lock, or two servers pick the same port.
        start_server 9>>"${TMPDIR:-/tmp}/wssgq-pg-cluster.$(id -u).lock"
    fi
    if ! "$PGBIN/psql" -h 127.0.0.1 -p "$port" -U "$user" -d postgres -tAc \
            "SELECT 1 FROM pg_database WHERE datname = 'wssgq_test'" | grep -q 1; then
        "$PGBIN/createdb" -h 127.0.0.1 -p "$port" -U "$user" -E UTF8 wssgq_test \
            || die "createdb failed"
    fi
    echo "postgresql://$user@127.0.0.1:$port/wssgq_test"
    ;;
stop)
    [ -f "$data/PG_VERSION" ] || exit 0
    as_pg "$PGBIN/pg_ctl" -D "$data" -m fast -w stop >/dev/null 2>&1 || true
    ;;
*)
    die "usage: pg-cluster.sh start|stop DIR"
    ;;
esac
