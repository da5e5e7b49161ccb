#!/usr/bin/env bash
# check-package.sh BUILD_DIR CONTENTS_LIST VERSION
# Builds the package from the build folder's CPack configuration into a scratch folder,
# compares its file list, runs lintian, unpacks it with dpkg -x, runs the unpacked
# programs and validates the desktop entry, the AppStream metadata and the manual pages.
set -euo pipefail
build=$1 expected=$2 version=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 \
  || { cat "$scratch/cpack.log" >&2; fail "cpack"; }
deb="$scratch/out/orvek-viewer_${version}_$(dpkg --print-architecture).deb"
[[ -f $deb ]] || fail "no package $deb"

# Files and links only; nothing of the build tree, nothing unlisted.
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }' | sort >"$scratch/contents"
diff -u <(grep -v '^#' "$expected" | sort) "$scratch/contents" || fail "contents differ from $expected"

[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libqcustomplot2.1-qt6 libmariadb3 qt6-qpa-plugins; do
  [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done

lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian"

root="$scratch/root"
dpkg -x "$deb" "$root"
# No display: the answers must not need one.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
[[ $(run "$root/usr/bin/orvek-viewer" --version) == "orvek-viewer $version" ]] || fail "orvek-viewer --version"
[[ $(run "$root/usr/bin/orvek-report" --version) == "orvek-report $version" ]] || fail "orvek-report --version"
# Its messages come in the locale's language: the Polish ones are built into the program.
LC_ALL=C LANGUAGE= run "$root/usr/bin/orvek-report" --help | grep -q '^Exit status:' || fail "orvek-report --help"
LC_ALL=pl_PL.UTF-8 LANGUAGE= run "$root/usr/bin/orvek-report" --help | grep -q '^Kody wyjścia:' \
  || fail "orvek-report --help in Polish"

desktop-file-validate "$root/usr/share/applications/orvek-viewer.desktop" || fail "desktop entry"
exec_command=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$root/usr/share/applications/orvek-viewer.desktop")
[[ -x "$root/usr/bin/$exec_command" ]] || fail "desktop entry runs $exec_command, not in the package"
appstreamcli validate --no-net "$root/usr/share/metainfo/pl.orvek.viewer.metainfo.xml" || fail "metadata"
grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/pl.orvek.viewer.metainfo.xml" \
  || fail "metadata release version"
for page in orvek-viewer orvek-report; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man page $page: $warnings"
done
echo "package $deb: contents, lintian, programs, desktop entry, metadata and manual pages checked"
