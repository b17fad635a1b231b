#!/usr/bin/env bash
# The installed program: `cmake --install` into a staging folder (DESTDIR) puts every file of
# installed_files.txt and the help folder in place; the menu entry and the AppStream data pass
# their validators and agree with each other and with `sonavista --version`; the manual pages
# render without warnings and document every option of the usage texts; and the menu entry's
# command line starts the installed program, whose window comes up in the per-user folder under
# XDG_DATA_HOME (created on first start), or in the working folder with one line on standard
# error when that folder cannot be made.
# Usage: install_e2e.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
build=$(realpath "$1")
source "$here/pulse_rig.sh"
work=$(mktemp -d)
cleanup() {
  [[ -n ${pid:-} ]] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rig_stop
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

stage=$work/stage
prefix=/usr/local
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$work/install.log" ||
  { cat "$work/install.log" >&2; exit 1; }
root=$stage$prefix

while read -r file; do
  [[ -z $file || $file == \#* ]] && continue
  [[ -f $root/$file ]] || fail "not installed: $prefix/$file"
done <"$here/installed_files.txt"
if [[ -d $source_dir/data/help ]]; then
  while read -r file; do
    cmp -s "$source_dir/data/help/$file" "$root/share/sonavista/$file" ||
      fail "help file not installed as share/sonavista/$file"
  done < <(cd "$source_dir/data/help" && find . -type f | sed 's|^\./||')
fi
for program in sonavista sonavista-cwgen; do
  [[ -x $root/bin/$program ]] || fail "$prefix/bin/$program is not executable"
done
[[ $failures -eq 0 ]] && echo "ok: every file is in place"

desktop=$root/share/applications/org.sonavista.Sonavista.desktop
metainfo=$root/share/metainfo/org.sonavista.Sonavista.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the menu entry"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects the AppStream data"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[[ -f $root/share/icons/hicolor/scalable/apps/$icon.svg ]] ||
  fail "the menu entry's icon '$icon' is not installed"
grep -q "<launchable type=\"desktop-id\">$(basename "$desktop")</launchable>" "$metainfo" ||
  fail "the AppStream data does not launch $(basename "$desktop")"

version=$("$root/bin/sonavista" --version) || fail "sonavista --version failed"
newest_release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n1)
if [[ $version != "Sonavista $newest_release" ]]; then
  fail "--version prints '$version', the newest release in the AppStream data is $newest_release"
else
  echo "ok: --version prints '$version'"
fi

# Each manual page renders without a warning and names every option of its program's usage.
check_manual() {
  local program=$1 page=$2 warnings rendered option
  warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "$(basename "$page"): $warnings"
  rendered=$(MANWIDTH=200 man -l "$page" 2>/dev/null)
  for option in $("$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
    grep -qE -- "$option([^a-z-]|\$)" <<<"$rendered" ||
      fail "$(basename "$page") does not document $option"
  done
}
check_manual "$root/bin/sonavista" "$root/share/man/man1/sonavista.1.gz"
check_manual "$root/bin/sonavista-cwgen" "$root/share/man/man1/sonavista-cwgen.1.gz"
"$root/bin/sonavista-cwgen" --help | grep -q '^usage: sonavista-cwgen ' ||
  fail "the installed generator does not call itself sonavista-cwgen"
[[ $failures -eq 0 ]] && echo "ok: validators, manual pages"

# The menu entry's command line, with the staged programs first on the PATH.
read -r -a launcher < <(sed -n 's/^Exec=//p' "$desktop")
rig_start || exit 1
export PATH=$root/bin:$PATH

# Starts the launcher in $1 with XDG_DATA_HOME=$2 and waits for its window; sets $pid.
launch() {
  (cd "$1" && XDG_DATA_HOME=$2 exec "${launcher[@]}") >"$work/program.log" 2>&1 &
  pid=$!
  wait_for "a visible window titled 'Sonavista' from '${launcher[*]}'" 60 window_or_end || true
  if ! program_window; then
    fail "no window from '${launcher[*]}' (process $(rig_process_ended "$pid" && echo ended ||
      echo running)): $(cat "$work/program.log")"
    return 1
  fi
}
program_window() { xdotool search --onlyvisible --pid "$pid" --name '^Sonavista$' >/dev/null 2>&1; }
window_or_end() { program_window || rig_process_ended "$pid"; }
stop() {
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
  pid=
}

mkdir "$work/session-folder"
data_home=$work/fresh/share
if launch "$work/session-folder" "$data_home"; then
  folder=$(readlink "/proc/$pid/cwd")
  if [[ $folder != "$data_home/sonavista" ]]; then
    fail "the launched window works in $folder, not in $data_home/sonavista"
  elif [[ $(stat -c %a "$data_home/sonavista") != 700 ]]; then
    fail "$data_home/sonavista was made with mode $(stat -c %a "$data_home/sonavista")"
  else
    echo "ok: the menu entry starts the window in $folder"
  fi
  stop
fi

touch "$work/not-a-folder"
if launch "$work/session-folder" "$work/not-a-folder"; then
  folder=$(readlink "/proc/$pid/cwd")
  expected="sonavista: cannot use the folder $work/not-a-folder/sonavista: Not a directory"
  if [[ $folder != "$work/session-folder" ]]; then
    fail "with an unusable data home the window works in $folder, not the working folder"
  elif ! grep -qxF "$expected" "$work/program.log"; then
    fail "expected '$expected' on stderr, got: $(cat "$work/program.log")"
  else
    echo "ok: an unusable data home leaves the window in the working folder and says why"
  fi
  stop
fi

if [[ $failures -ne 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "PASS"
