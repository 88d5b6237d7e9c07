#!/usr/bin/env bash
# Builds the Debian package as `cmake --build --preset release --target package` does, in a
# folder of its own and without the benchmarks, then checks it: lintian, its files, its
# dependencies, and that its program answers --version.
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
package=${packages[0]}
echo "Built ${package##*/}"

# Errors and warnings both fail. Lintian shows no warning for the package today; it shows
# infos only when asked (-I): hardening-no-bindnow and hardening-no-fortify-functions, since
# the release build takes CMake's flags rather than dpkg-buildflags, and
# binary-has-unneeded-section, the compiler's .comment section that stripping keeps.
lintian --fail-on error,warning "$package"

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
apt-get install --simulate "$package" >/dev/null 2>&1 ||
  { apt-get install --simulate "$package" >&2; echo "apt cannot install the package" >&2; exit 1; }

unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$package" "$unpacked"
version=$(env HOME="$unpacked" XDG_RUNTIME_DIR="$unpacked" QT_QPA_PLATFORM=offscreen \
  "$unpacked/usr/bin/pultrion" --version)
if [[ $version != "Pultrion 1.0.0.0" ]]; then
  echo "The package's program answers --version with: $version" >&2
  exit 1
fi
echo "The package's program answers: $version"
