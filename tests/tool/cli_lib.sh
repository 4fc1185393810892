# Shared by the command-line tests (*.cli.sh): each runs the real binary on
# real files in a scratch folder and compares exit codes and outputs.
set -uo pipefail

: "${QVXCONV:?QVXCONV must name the binary under test}"
: "${QVX_TEST_DATA:?QVX_TEST_DATA must name tests/data}"

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
cd "$WORK" || exit 1
FAILURES=0
PASSES=0

fail() { echo "FAIL: $*" >&2; FAILURES=$((FAILURES + 1)); }
pass() { PASSES=$((PASSES + 1)); }

# run ARGS...: runs qvxconv, leaving $OUT, $ERR and $RC.
run() {
  "$QVXCONV" "$@" >"$WORK/.out" 2>"$WORK/.err"
  RC=$?
  OUT=$(cat "$WORK/.out")
  ERR=$(cat "$WORK/.err")
}

# expect_rc CODE DESCRIPTION
expect_rc() { [ "$RC" = "$1" ] && pass || fail "$2: exit code $RC, expected $1"; }
# expect_contains HAYSTACK NEEDLE DESCRIPTION
expect_contains() { case "$1" in *"$2"*) pass ;; *) fail "$3: missing '$2'"; printf '%s\n' "$1" | head -20 >&2 ;; esac; }
# expect_same_file A B DESCRIPTION
expect_same_file() { cmp -s "$1" "$2" && pass || fail "$3: $1 and $2 differ"; }
# expect_no_file PATH DESCRIPTION
expect_no_file() { [ ! -e "$1" ] && pass || fail "$2: $1 exists"; }

# Decoded pictures of a file, one MD5 a line.
decoded() { ffmpeg -nostdin -v error -i "$1" -map 0:v -f framemd5 - | grep -v '^#' | awk -F, '{ print $NF }'; }
# ffmpeg_video FILE 263|m4v|264: the elementary stream ffmpeg extracts from a
# 3GP's video track; for H.264 its decoded pictures.
ffmpeg_video() {
  case $2 in
    263) ffmpeg -nostdin -v error -i "$1" -map 0:v -c copy -f h263 - ;;
    m4v) ffmpeg -nostdin -v error -i "$1" -map 0:v -c copy -bsf:v dump_extra=freq=keyframe -f m4v - ;;
    264) decoded "$1" ;;
  esac
}

finish() {
  echo "$PASSES passed, $FAILURES failed"
  [ "$FAILURES" -eq 0 ]
}
