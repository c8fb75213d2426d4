#!/usr/bin/env bash
# Usage: install_test.sh <cmake> <build folder> <version>
# Installs into a scratch folder, follows the desktop entry to the program and the icons, and reads the changelog.
set -euxo pipefail

prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
# Naming the component keeps the install_manifest.txt of a real installation from being overwritten.
"$1" --install "$2" --prefix "$prefix" --component Unspecified

entry=$prefix/share/applications/quarlyn.desktop
desktop-file-validate "$entry"
test -x "$prefix/bin/$(sed -n 's/^Exec=//p' "$entry")"
icon=$(sed -n 's/^Icon=//p' "$entry")
test -s "$prefix/share/icons/hicolor/48x48/apps/$icon.png"
test -s "$prefix/share/icons/hicolor/scalable/apps/$icon.svg"
test -s "$prefix/lib/udev/rules.d/70-quarlyn.rules"

# The newest entry is this version's, and the file is packed at gzip's best with neither name nor time stamp.
changelog=$prefix/share/doc/quarlyn/changelog.gz
test "$(gzip -dc "$changelog" | dpkg-parsechangelog -l - -S Version)" = "$3"
test "$(od -An -tx1 -N9 "$changelog")" = " 1f 8b 08 00 00 00 00 00 02"
