#!/usr/bin/env bash
# scripts/cluster itself: it starts PostgreSQL (where installed), Redis, three nodes and the proxy on loopback, prints the game's settings,
# answers a web request and an Engine.IO handshake through the proxy, and on SIGINT stops every process it
# started and removes its folder. Usage: cluster-script-test.sh REPOSITORY QUILLA_SERVER
set -uo pipefail
root="$1"
export QUILLA_SERVER="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/quilla-cluster-script-XXXXXX")"
script_pid=""
children=()
folder=""
# Whatever the script left is stopped here too, so that a failing run leaves nothing behind.
fail() {
  echo "FAILED: $*"
  [ -f "$work/out" ] && sed 's/^/  | /' "$work/out"
  if [ -n "$script_pid" ]; then kill "$script_pid" 2>/dev/null; wait "$script_pid" 2>/dev/null; fi
  for pid in "${children[@]}"; do kill "$pid" 2>/dev/null; done
  [ -n "$folder" ] && rm -rf "$folder"
  rm -rf "$work"
  exit 1
}
accepts() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port_nobody_uses() {
  local port
  while :; do
    # Below the kernel's ephemeral ports (32768 up), which other programs are given by bind(0) meanwhile.
    port=$((10000 + RANDOM % 22000))
    accepts "$port" || { echo "$port"; return; }
  done
}
# One HTTP/1.0 request through /dev/tcp: the whole answer, status line first.
http_get() {
  exec 3<>"/dev/tcp/127.0.0.1/$1" || return 1
  printf 'GET %s HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' "$2" >&3
  timeout 5 cat <&3
  exec 3<&-
}

web="$(port_nobody_uses)"
game="$(port_nobody_uses)"
[ "$web" != "$game" ] || fail "the same port twice"
# A job started with & ignores SIGINT, which a script cannot trap then; a terminal's Ctrl-C reaches a script
# that does not, as here.
QUILLA_HTTP_PORT="$web" QUILLA_GAME_PORT="$game" env --default-signal=INT "$root/scripts/cluster" >"$work/out" 2>&1 &
script_pid=$!
for _ in $(seq 1 400); do
  grep -q "Ctrl-C stops it" "$work/out" && break
  kill -0 "$script_pid" 2>/dev/null || fail "scripts/cluster stopped while starting"
  sleep 0.05
done
grep -q "Ctrl-C stops it" "$work/out" || fail "scripts/cluster did not say it was up"
grep -qF -- "--set GAME_PORTAL_URL=http://127.0.0.1:$web --set SOCKET_BASE_URL=http://127.0.0.1:$game/socket.io/" "$work/out" ||
  fail "the game's settings are not printed"
folder="$(sed -n 's/.*logs in \(.*\)$/\1/p' "$work/out")"
[ -d "$folder" ] || fail "no folder named"
children=($(pgrep -P "$script_pid"))
# PostgreSQL runs as a daemon of its own, not as the script's child: found by its data folder.
postgres=()
if ls -d /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
  grep -q "on the store postgresql:///quilla?host=$folder/postgres" "$work/out" || fail "the nodes do not share PostgreSQL"
  postgres=($(pgrep -f -- "-D $folder/postgres/data"))
  ((${#postgres[@]} == 1)) || fail "expected one PostgreSQL server, found ${#postgres[@]}"
  children+=("${postgres[@]}")
fi
# Redis, three nodes and the proxy (and PostgreSQL).
((${#children[@]} == 5 + ${#postgres[@]})) || fail "expected 5 processes, found ${#children[@]}: ${children[*]}"

answer="$(http_get "$web" "/api/appVersion")" || fail "no answer through the proxy's web port"
head -1 <<<"$answer" | grep -q "^HTTP/1.[01] [0-9][0-9][0-9]" || fail "not an HTTP answer: $answer"
grep -q '"status"' <<<"$answer" || fail "not the back end's JSON: $answer"
handshake="$(http_get "$game" "/socket.io/?EIO=4&transport=polling")" || fail "no answer through the proxy's game port"
grep -q '0{"sid":"' <<<"$handshake" || fail "no Engine.IO handshake: $handshake"

kill -INT "$script_pid"
for _ in $(seq 1 200); do
  kill -0 "$script_pid" 2>/dev/null || break
  sleep 0.05
done
kill -0 "$script_pid" 2>/dev/null && fail "scripts/cluster did not stop on SIGINT"
wait "$script_pid" 2>/dev/null
# A server removes its pid file as its last step before it exits: a moment's grace, bounded.
gone() { ! kill -0 "$1" 2>/dev/null; }
for pid in "${children[@]}"; do
  for _ in $(seq 1 100); do gone "$pid" && break; sleep 0.05; done
  gone "$pid" || fail "process $pid outlived scripts/cluster"
done
[ -e "$folder" ] && fail "its folder $folder is left behind"
accepts "$web" && fail "the proxy still listens"
rm -rf "$work"
echo "1 passed, 0 failed"
