#!/usr/bin/env bash
# Builds the Debian package as `cmake --build --preset release --target package` does, in a
# folder of its own and without the benchmarks, then checks it: lintian, its files, its
# dependencies, that its program answers --version and that it starts (offscreen).
#
# The package's program is run from the package unpacked with dpkg-deb -x into a temporary
# folder, not installed: installing would change the machine the tests run on (on a
# developer's machine, replace an installed copy), and tests never run as root there. The
# program needs nothing from the package but itself, so the unpacked copy runs as an installed
# one would. Whether apt can install the package here is asked with a simulated install.
# Usage: check_package.sh SOURCE_DIR WORK_DIR EXPECTED_FILES JOBS
set -euo pipefail
source=$1
work=$2
expected=$3
jobs=$4

cmake -S "$source" --preset release -B "$work" -DPULTRION_BENCH=OFF >/dev/null
rm -f "$work"/pultrion_*.deb
cmake --build "$work" --target package -j "$jobs" >/dev/null
packages=("$work"/pultrion_*.deb)
[[ ${#packages[@]} -eq 1 && -f ${packages[0]} ]] || { echo "No single package in $work" >&2; exit 1; }
package=$(realpath "${packages[0]}")
echo "Built ${package##*/}"

# Lintian finds nothing, not even an info (which it shows only when asked): among them are the
# ones on hardening (fortify, bind-now, relro, PIE), since the release build takes the flags
# that dpkg-buildflags gives a package, and the one on the compilers' .comment section.
lintian --fail-on error,warning,info --display-info "$package"

packaged=$(dpkg-deb --fsys-tarfile "$package" | tar -t | grep -v '/$' | sed 's|^\./usr/||' |
  LC_ALL=C sort)
if ! diff -u "$expected" - <<<"$packaged"; then
  echo "The package holds other files than $expected (diff above: - expected, + packaged)" >&2
  exit 1
fi

depends=$(dpkg-deb --field "$package" Depends)
for library in libqt6core6 libqt6gui6 libqt6widgets6 librtmidi6 libc6; do
  grep -q "\b$library\b" <<<"$depends" || { echo "Depends lacks $library: $depends" >&2; exit 1; }
done
# A JACK server and a software synthesiser with a General MIDI sound font are suggested.
suggests=$(dpkg-deb --field "$package" Suggests)
for suggested in jackd fluidsynth "fluid-soundfont-gm | sf2-soundfont-gm"; do
  grep -qF "$suggested" <<<"$suggests" || { echo "Suggests lacks $suggested: $suggests" >&2; exit 1; }
done
apt-get install --simulate "$package" >/dev/null 2>&1 ||
  { apt-get install --simulate "$package" >&2; echo "apt cannot install the package" >&2; exit 1; }

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$package" "$unpacked"
run=(env HOME="$unpacked" XDG_CONFIG_HOME="$unpacked/config" XDG_RUNTIME_DIR="$unpacked"
  QT_QPA_PLATFORM=offscreen JACK_NO_START_SERVER=1 "$unpacked/usr/bin/pultrion")
version=$("${run[@]}" --version)
if [[ $version != "Pultrion 1.0.0.0" ]]; then
  echo "The package's program answers --version with: $version" >&2
  exit 1
fi
echo "The package's program answers: $version"

# The program itself starts: a first start writes its first-start flag while the about window
# opens; SIGTERM then ends it as Quit does, and it stores the set-up.
store=$unpacked/config/Zorvek/Pultrion.conf
"${run[@]}" >"$unpacked/output" 2>&1 &
program=$!
deadline=$((SECONDS + 60))
while [[ ! -s $store ]] && kill -0 "$program" 2>/dev/null && ((SECONDS < deadline)); do
  sleep 0.1
done
if ! kill -TERM "$program" 2>/dev/null; then
  wait "$program" || true
  echo "The package's program ended by itself at its start:" >&2
  cat "$unpacked/output" >&2
  exit 1
fi
status=0
wait "$program" || status=$?
if ((status != 0)) || ! grep -q '^\[Global\]' "$store"; then
  echo "The package's program ended with $status and stored:" >&2
  cat "$store" "$unpacked/output" >&2
  exit 1
fi
echo "The package's program started and stored its set-up when told to end"
