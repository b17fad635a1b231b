#!/usr/bin/env bash
# The Debian package: `cpack -G DEB` makes sonavista_<version>_<arch>.deb holding every file of
# installed_files.txt under /usr with stripped programs; its Depends names the package of every
# shared library the programs load, and Qt's platform plugins; lintian finds no error and no
# warning in it; apt accepts it on this system; and the unpacked programs run.
# Usage: deb_package_e2e.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; exit 1; }
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")
deb=$work/sonavista_${version}_$(dpkg --print-architecture).deb
[[ -f $deb ]] || { echo "FAIL: no $(basename "$deb"); made: $(ls "$work")" >&2; exit 1; }
echo "made $(basename "$deb"), $(stat -c %s "$deb") bytes"

field() { dpkg-deb -f "$deb" "$1"; }
# The installed package that holds a library file. Debian 12's packages list some libraries under
# /lib and others under /usr/lib, whichever way the path is reached.
owner_of() {
  local real candidate owner
  real=$(realpath "$1")
  for candidate in "$1" "$real" "${real#/usr}"; do
    owner=$( (dpkg -S "$candidate" 2>/dev/null || true) | awk -F: 'NR == 1 {print $1}')
    [[ -n $owner ]] && break
  done
  echo "$owner"
}
[[ $(field Package) == sonavista && $(field Version) == "$version" ]] ||
  fail "control names $(field Package) $(field Version), expected sonavista $version"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
while read -r file; do
  [[ -z $file || $file == \#* ]] && continue
  grep -qxF "./usr/$file" <<<"$contents" || fail "the package lacks /usr/$file"
done <"$here/installed_files.txt"
grep -q '^\./usr/local/' <<<"$contents" && fail "the package installs under /usr/local"

dpkg-deb -x "$deb" "$work/root"
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
grep -qxF qt6-qpa-plugins <<<"$depends" || fail "Depends lacks qt6-qpa-plugins"
libraries=$(ldconfig -p)
for program in sonavista sonavista-cwgen; do
  binary=$work/root/usr/bin/$program
  file "$binary" | grep -q ', stripped' || fail "/usr/bin/$program is not stripped"
  # Every library the program needs must come from a package that Depends names.
  for library in $(objdump -p "$binary" | awk '$1 == "NEEDED" {print $2}'); do
    path=$(awk -v lib="$library" '$1 == lib && !found {print $NF; found = 1}' <<<"$libraries")
    owner=$(owner_of "$path")
    if [[ -z $owner ]]; then
      fail "$program needs $library, which no installed package holds"
    elif ! grep -qxF "$owner" <<<"$depends"; then
      fail "$program needs $library from $owner, which Depends lacks: $(field Depends)"
    fi
  done
done
[[ $failures -eq 0 ]] && echo "ok: files and Depends ($(field Depends))"

out=$("$work/root/usr/bin/sonavista" --version) && [[ $out == "Sonavista $version" ]] ||
  fail "the packaged sonavista --version printed '$out'"
"$work/root/usr/bin/sonavista-cwgen" --wpm 25 --out "$work/e.wav" E >/dev/null ||
  fail "the packaged generator cannot write a clip"

# Debian's package checker. Its notes ("I:") are not checked: they ask for hardening flags and
# the like, and one flags the window's own caption "Seperate" as a misspelling.
if lintian --no-cfg --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1; then
  echo "ok: lintian finds no error or warning"
else
  fail "lintian: $(grep -v 'running with root privileges' "$work/lintian.log")"
fi
# The changelog's latest entry is the packaged version.
entry=$(zcat "$work/root/usr/share/doc/sonavista/changelog.gz" | head -1)
[[ $entry == "sonavista ($version) "* ]] ||
  fail "the changelog's latest entry is '$entry', the package is $version"

# apt resolves the dependencies against this system and the archive without installing.
if ! apt-get install --simulate "$deb" >"$work/apt.log" 2>&1 ||
  ! grep -q '^Inst sonavista ' "$work/apt.log"; then
  fail "apt would not install the package: $(cat "$work/apt.log")"
else
  echo "ok: apt accepts the package"
fi

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS"
