#!/usr/bin/env bash
# Installs what is needed, builds quorvel with the demo configuration and the demo server, starts the demo
# server in the background and then the program against it. The demo server stops when the program exits.
# Everything the demo writes (key-value store, database, logs, backups, the server's stamps) stays in
# build/demo-data, so a real installation's files are never touched and a second run carries on.
# QUORVEL_JOBS sets the parallel build jobs (default: all cores).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh
bash scripts/demo-build.sh

data="$root/build/demo-data"
mkdir -p "$data/home/Documents" "$data/home/.config" "$data/home/.local/share" "$data/home/.cache"
# The program's folders come from the user's: point them all inside the demo's folder.
export HOME="$data/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
printf 'XDG_DOCUMENTS_DIR="%s/Documents"\n' "$HOME" >"$XDG_CONFIG_HOME/user-dirs.dirs"

port=8443
server_log="$data/demo-server.log"
build/demo/bin/quorvel-demo-server --port "$port" --stamps "$data/stamps.json" >"$server_log" 2>&1 &
server_pid=$!
stop_server() {
    if kill -0 "$server_pid" 2>/dev/null; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The server generates its venue before it listens.
for _ in $(seq 1 600); do
    grep -q "listening on" "$server_log" && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
        cat "$server_log" >&2
        echo "The demo server did not start (see above)." >&2
        exit 1
    fi
    sleep 0.1
done
if ! grep -q "listening on" "$server_log"; then
    echo "The demo server did not start within a minute; its output is in $server_log." >&2
    exit 1
fi
cat "$server_log"
echo "Demo data: $data"

# Without a display, run inside a virtual one.
status=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    xvfb-run -a build/demo/bin/quorvel "$@" || status=$?
else
    build/demo/bin/quorvel "$@" || status=$?
fi
exit "$status"
