#!/usr/bin/env bash
# Unpacks the Debian package DEB into a temporary root and checks what it
# holds: the programs run from there and name the package's version, the
# window opens offscreen, and the desktop entry, icon, manual pages, README
# and guides are in place. One line per check; exits non-zero if any fails.
set -euo pipefail

if [[ $# -ne 1 || ! -f $1 ]]; then
  echo "usage: $0 PACKAGE.deb" >&2
  exit 2
fi
deb=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
version=$(dpkg-deb -f "$deb" Version)

failures=0
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok     $what"
  else
    echo "FAILED $what"
    failures=$((failures + 1))
  fi
}

# The first line of a program's --version, against "NAME VERSION".
prints_version() {
  local name=$1 got
  got=$("$root/usr/bin/$name" --version 2>&1 | head -n 1) || true
  [[ $got == "$name $version" ]] || { echo "       $name --version printed: $got"; return 1; }
}

# The window on a virtual screen: the X server lists it by its title once it
# is mapped; then the program is ended.
window_shown() {
  local out
  # Its settings go to the temporary root, never to the user's own.
  out=$(XDG_CONFIG_HOME="$root/config" timeout 60 xvfb-run -a sh -c '
    "$1" & program=$!
    for _ in $(seq 300); do
      if xwininfo -root -tree | grep -q "Quorvi Wyswietlacz"; then echo shown; kill $program; exit 0; fi
      sleep 0.1
    done
    kill $program' sh "$root/usr/bin/kvx" 2>&1) || true
  grep -qx shown <<<"$out" || { echo "       kvx printed: $out"; return 1; }
}

installed() { [[ -s $root/$1 ]]; }

# The program and icon the desktop entry names are in the package.
entry_resolves() {
  local entry=$root/usr/share/applications/kvx.desktop program icon
  program=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$entry")
  icon=$(sed -n 's/^Icon=//p' "$entry")
  [[ -x $root/usr/bin/$program && -s $root/usr/share/icons/hicolor/scalable/apps/$icon.svg ]]
}

# The README and the guides beside it in docs/: every file they link to (a
# guide, a picture, the README again) is in the package where the link
# points.
guides_linked() {
  local doc=$root/usr/share/doc/kvx file target missing=0
  compgen -G "$doc/docs/*.md" >/dev/null || { echo "       no guide in usr/share/doc/kvx/docs"; return 1; }
  for file in "$doc/README.md" "$doc"/docs/*.md; do
    while read -r target; do
      target=${target%%#*}
      [[ -z $target || $target == *://* ]] && continue
      if [[ ! -e $(dirname "$file")/$target ]]; then
        echo "       ${file#"$root"/} links to $target, which is not in the package"
        missing=1
      fi
    done < <(grep -oE '\]\([^)]+\)' "$file" | sed -E 's/^\]\((.*)\)$/\1/')
  done
  return $missing
}

check "kvxctl --version prints kvxctl $version" prints_version kvxctl
check "kvx --version prints kvx $version" prints_version kvx
check "kvx-sim --version prints kvx-sim $version" prints_version kvx-sim
check "kvx shows its window on a virtual screen" window_shown
check "desktop entry usr/share/applications/kvx.desktop" installed usr/share/applications/kvx.desktop
check "desktop entry usr/share/applications/kvx-station.desktop" installed usr/share/applications/kvx-station.desktop
check "desktop entry's Exec and Icon are in the package" entry_resolves
check "icon usr/share/icons/hicolor/scalable/apps/kvx.svg" installed usr/share/icons/hicolor/scalable/apps/kvx.svg
check "manual page usr/share/man/man1/kvxctl.1.gz" installed usr/share/man/man1/kvxctl.1.gz
check "README usr/share/doc/kvx/README.md" installed usr/share/doc/kvx/README.md
check "guides usr/share/doc/kvx/docs, with every file they and the README link to" guides_linked

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all checks passed"
