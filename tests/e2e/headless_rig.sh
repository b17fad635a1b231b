# What the end-to-end tests of the headless commands share, sourced once $program is set: they
# run in a scratch folder removed at exit, count their failures and go on, and run the program
# with its output caught.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Runs the program; leaves stdout in out.txt, stderr in err.txt and the exit status in $status.
run() {
  status=0
  "$program" "$@" >out.txt 2>err.txt || status=$?
}
