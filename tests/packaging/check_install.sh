#!/usr/bin/env bash
# Installs a build into a temporary prefix and checks that exactly the expected files arrive,
# the program executable, each icon at the size its folder names, and the AppStream metadata
# valid together with the desktop entry and icons it names.
# Usage: check_install.sh BUILD_DIR EXPECTED_FILES
set -euo pipefail
build=$1
expected=$2

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
prefix=$root/usr
cmake --install "$build" --prefix "$prefix" >/dev/null

installed=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
if ! diff -u "$expected" - <<<"$installed"; then
  appstreamcli validate-tree --no-net --explain "$root"

echo "The install holds other files than $expected (diff above: - expected, + installed)" >&2
  exit 1
fi

[[ -x $prefix/bin/pultrion ]] || { echo "bin/pultrion is not executable" >&2; exit 1; }

# A PNG file gives its width and height as 32-bit big-endian numbers at bytes 16 to 23.
for icon in "$prefix"/share/icons/hicolor/*/apps/com.zorvek.Pultrion.png; do
  folder=${icon%/apps/com.zorvek.Pultrion.png}
  named=${folder##*/}
  drawn=$(od -An -tu1 -j16 -N8 "$icon" |
    awk '{ printf "%dx%d", (($1 * 256 + $2) * 256 + $3) * 256 + $4, (($5 * 256 + $6) * 256 + $7) * 256 + $8 }')
  if [[ $drawn != "$named" ]]; then
    echo "${icon#"$prefix"/} is $drawn pixels" >&2
    exit 1
  fi
done
appstreamcli validate-tree --no-net --explain "$root"

echo "The install holds the $(wc -l <"$expected") expected files"
