#!/usr/bin/env bash
# Collects every run log, USB trace and FTP command journal that the test suite writes, and the
# example packages' logs from terminal runs, into one folder, with what changes from run to run
# made plain by scripts/plain-run-records.py. Two builds that behave the same give two identical
# record folders: compare them with `diff -r OLD/records NEW/records`.
#
#   scripts/collect-run-records.sh BUILD_DIR OUT_DIR [ctest arguments, e.g. -R FtpRun]
#
# OUT_DIR/records holds one folder per test (its scratch folders' records, the run log a test
# held in memory, the USB trace of its process) and examples/NAME for each example package;
# OUT_DIR/raw holds the same before the plain-making; OUT_DIR/failed lists tests that failed.
# The whole-build checks (label maintainer) write no records and are left out.
#
#   scripts/collect-run-records.sh --plain OUT_DIR   makes OUT_DIR/records again from OUT_DIR/raw
set -uo pipefail
if [[ $# -lt 2 || $1 == --help ]]; then
  sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
source_dir=$(cd "$(dirname "$0")/.." && pwd)
make_plain() {
  echo "Making the records comparable in $out/records ..."
  rm -rf "$out/records"
  python3 "$source_dir/scripts/plain-run-records.py" "$out/raw" "$out/records"
}
if [[ $1 == --plain ]]; then
  out=$2
  make_plain
  exit 0
fi

build=$(cd "$1" && pwd) || exit 2
out=$2
shift 2
rm -rf "$out"
mkdir -p "$out/raw/tests" "$out/raw/examples"
out=$(cd "$out" && pwd)
jobs=${STOWMASTER_JOBS:-$(nproc)}

echo "Running the tests with records kept in $out/raw/tests ..."
(cd "$build" && STOWMASTER_RUN_RECORDS="$out/raw/tests" ctest -j"$jobs" -LE maintainer \
  --output-junit "$out/ctest.xml" "$@" >"$out/ctest.log" 2>&1)
sed -n '/The following tests FAILED:/,$p' "$out/ctest.log" | grep -o ' - [^ ]* ([A-Za-z ]*)' |
  sed 's/^ - //' >"$out/failed"
tail -n 3 "$out/ctest.log"

# Each example in demonstration mode in the terminal, taking the first script where it offers a
# choice and answering Yes to every question; the display times are real here, so the examples
# run side by side.
answers() {
  [[ $1 == choice ]] && echo
  while echo y; do sleep 0.2; done 2>/dev/null
}
run_example() {
  local name=$1 work
  work=$(mktemp -d)
  cp -r "$source_dir/examples/$name" "$work/package"
  mkdir -p "$work/config" "$work/state"
  answers "$name" | XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state" \
    timeout 300 "$build/bin/stowmaster" --package "$work/package" --console --demo \
    >"$out/raw/examples/$name.terminal.txt" 2>&1
  mkdir -p "$out/raw/examples/$name"
  find "$work" -name '*_log.txt' -exec cp {} "$out/raw/examples/$name/" \;
  rm -rf "$work"
}
echo "Running the example packages in the terminal ..."
for example in "$source_dir"/examples/*/; do
  run_example "$(basename "$example")" &
done
wait

make_plain
echo "$(find "$out/records" -type f | wc -l) record files from $(ls "$out/records/tests" | wc -l) tests and $(ls "$out/raw/examples" | grep -vc '\.txt$') examples."
if [[ -s $out/failed ]]; then
  echo "Tests that failed (their records are kept too):"
  cat "$out/failed"
fi
