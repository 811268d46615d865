#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests: its own cluster in DIR, listening only on a
# Unix socket in DIR, one login role with a random password. DIR/Baza.ini points the
# programs at it, with the password in DIR/lozinka readable by its owner only.
# Usage: scripts/pg.sh start DIR | scripts/pg.sh stop DIR
#        scripts/pg.sh pause DIR | resume DIR | restart DIR   (the server goes away and comes
#        back with its data, as a server of the laboratory does)
set -euo pipefail

cmd=${1:?start, stop, pause, resume or restart}
dir=${2:?folder}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bin/pg_ctl" ] || { echo "pg.sh: PostgreSQL is not installed" >&2; exit 1; }

# The server refuses to run as root: there it runs as the package's postgres user.
as_server() {
    if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# Starts the cluster of DIR on its socket.
run_server() {
    as_server "$bin/pg_ctl" -D "$dir/server/data" -l "$dir/server/log" -w \
        -o "-c listen_addresses='' -k $dir/server -p 5432 -c fsync=off" start >/dev/null
}

pause_server() {
    as_server "$bin/pg_ctl" -D "$dir/server/data" -m fast -w stop >/dev/null
}

case "$cmd" in
start)
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    chmod 0755 "$dir"
    mkdir -p "$dir/server"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/server"
    password=$(head -c 24 /dev/urandom | base64 | tr -d '/+=')
    umask 077
    printf '%s\n' "$password" > "$dir/server/pw"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir/server/pw"
    as_server "$bin/initdb" -D "$dir/server/data" -U labhost --pwfile="$dir/server/pw" \
        --auth-local=scram-sha-256 --auth-host=scram-sha-256 -E UTF8 --locale=C.UTF-8 >"$dir/server/initdb.log"
    rm -f "$dir/server/pw"
    run_server
    printf '%s\n' "$password" > "$dir/lozinka"
    cat > "$dir/Baza.ini" <<INI
[Baza]
Motor=PostgreSQL
Host=$dir/server
Port=5432
Baza=postgres
Korisnik=labhost
LozinkaFajl=$dir/lozinka
INI
    echo "pg.sh: PostgreSQL $(basename "$(dirname "$bin")") in $dir"
    ;;
pause)
    dir=$(cd "$dir" && pwd)
    pause_server
    ;;
resume)
    dir=$(cd "$dir" && pwd)
    run_server
    ;;
restart)
    dir=$(cd "$dir" && pwd)
    pause_server
    run_server
    ;;
stop)
    [ -d "$dir/server/data" ] && as_server "$bin/pg_ctl" -D "$dir/server/data" -m fast -w stop >/dev/null || true
    rm -rf "$dir"
    ;;
*)
    echo "usage: $0 start|stop|pause|resume|restart DIR" >&2
    exit 2
    ;;
esac
