#!/usr/bin/env bash
# Sets everything up, builds the release build and the test build (sanitizers on), both with
# warnings as errors, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
cmake --preset test
cmake --build --preset test -j "$(nproc)"

# The tests on real MIDI ports need a JACK server: unless one is running, start one with the
# dummy driver for the duration of the tests. Real-time scheduling keeps its clients in step
# while the tests load the machine; where that is not allowed, the server runs without.
export JACK_NO_START_SERVER=1
jack_pid=""
jack_log=build/test/jackd.log
stop_jack() {
  if [[ -n $jack_pid ]]; then
    kill "$jack_pid" 2>/dev/null || true
    wait "$jack_pid" 2>/dev/null || true
    jack_pid=""
  fi
}
start_jack() {
  jackd "$1" -d dummy -r 48000 -p 1024 >>"$jack_log" 2>&1 &
  jack_pid=$!
  jack_wait --wait --timeout 10 >/dev/null 2>&1 || { stop_jack; return 1; }
}
trap stop_jack EXIT
if [[ $(jack_wait --check 2>/dev/null) != running ]]; then
  : >"$jack_log"
  if ! start_jack --realtime && ! start_jack --no-realtime; then
    echo "The JACK server (jackd -d dummy) did not start:" >&2
    cat "$jack_log" >&2
    exit 1
  fi
fi

ctest --preset test -j "$(nproc)"
