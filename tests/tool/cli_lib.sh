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

# damaged_sound_files: sound files whose stored frames end before the count
# their header reports, made in the current folder from tests/data/audio:
#   g711_cut.qvx     G.711 in 40 ms frames (version 10), cut inside frame 4 of 5
#   amr_gap_cut.qvx  AMR with a time-stamp gap after frame 5 (version 10), cut inside frame 8 of 9
#   amr_over.qvx     50 AMR frames (version 10) whose header reports 51: the index table
#                    after frame 50 is large enough to pass for a frame
damaged_sound_files() {
  local a=$QVX_TEST_DATA/audio
  head -c $((68 + 344 * 3 + 100)) "$a/g711a_40ms_v10.qvx" >g711_cut.qvx  # 344-byte frames from 68
  head -c $((68 + 57 * 7 + 30)) "$a/amrnb_v10.qvx" >amr_gap_cut.qvx      # 57-byte frames from 68
  "$QVXCONV" -d3 -v10 "$QVX_TEST_DATA/proprietary/amrnb_v8.qvx" amr_over.qvx
  printf '\x33' | dd of=amr_over.qvx bs=1 seek=20 conv=notrunc status=none  # nFrames
}

finish() {
  echo "$PASSES passed, $FAILURES failed"
  [ "$FAILURES" -eq 0 ]
}
