#!/usr/bin/env bash
# A -d0 killed (SIGKILL) while it writes leaves an existing file of the
# output's name as it was, and without one no file of that name: the 3GP is
# written under a hidden temporary name beside it (".<output>.XXXXXX"), which
# a kill leaves behind and nothing mistakes for the output.
#
# The run is killed as soon as its temporary holds bytes. Whenever the kill
# lands (before that, mid-write, or once the run has renamed its output into
# place), the output's name holds either the old bytes or a whole 3GP; the
# test goes on until one kill is seen to land mid-write.
source "$QVX_CLI_LIB"
WALK="python3 $(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/box_walk.py"
VIDEO=$QVX_TEST_DATA/proprietary/tiny_h263_v8.qvx
# About 400 s of headerless linear PCM (2^11 copies of the speech): seconds
# of AMR encoding to write.
cp "$QVX_TEST_DATA/audio/speech_8k.pcm" long.pcm
for _ in $(seq 11); do cat long.pcm long.pcm >twice.pcm && mv twice.pcm long.pcm; done
printf 'an older clip\n' >old.expected

# Whether out.3gp is a whole output: the tests' box reader finds it sound and
# sums it up as it does the output of a run left alone (made on demand).
whole_output() {
  if [ ! -s reference.txt ]; then
    "$QVXCONV" -d0 "$VIDEO" long.pcm reference.3gp >/dev/null 2>&1 && $WALK reference.3gp >reference.txt ||
      { rm -f reference.txt; return 1; }
  fi
  local summary
  summary=$($WALK out.3gp 2>/dev/null) && [ "$summary" = "$(cat reference.txt)" ]
}

# kill_midway DESCRIPTION OLD: OLD is "old.expected" to start over an
# existing file, or empty to start without one.
kill_midway() {
  local description=$1 old=$2 landed=0 attempt temp rc
  for attempt in 1 2 3 4 5 6 7 8; do
    rm -f out.3gp .out.3gp.*
    [ -n "$old" ] && cp "$old" out.3gp
    "$QVXCONV" -d0 "$VIDEO" long.pcm out.3gp >/dev/null 2>&1 &
    local pid=$!
    temp=
    while kill -0 "$pid" 2>/dev/null; do
      temp=$(find . -maxdepth 1 -name '.out.3gp.*' -size +0c)
      [ -n "$temp" ] && break
      sleep 0.01
    done
    kill -KILL "$pid" 2>/dev/null
    { wait "$pid"; } 2>/dev/null  # no job report of the kill
    rc=$?
    if [ -n "$old" ] && cmp -s out.3gp "$old"; then
      [ "$rc" = 137 ] && [ -n "$temp" ] && [ -s "$temp" ] && landed=1
    elif [ -z "$old" ] && [ ! -e out.3gp ]; then
      [ "$rc" = 137 ] && [ -n "$temp" ] && [ -s "$temp" ] && landed=1
    elif [ -e out.3gp ] && whole_output; then
      : # killed after the rename, or finished first: the whole 3GP
    else
      fail "$description: attempt $attempt left a partial out.3gp (exit $rc)"
      return
    fi
    # Nothing but a hidden temporary beside the output.
    local left
    left=$(ls -A | grep -v -x -e long.pcm -e old.expected -e out.3gp -e '\.out\.3gp\.[A-Za-z0-9]\{6\}' \
      -e 'reference\..*')
    [ -z "$left" ] || { fail "$description: left $left"; return; }
    [ $landed = 1 ] && break
  done
  [ $landed = 1 ] && pass || fail "$description: no kill landed while the output was written"
}

kill_midway "-d0 killed over an existing file" old.expected
kill_midway "-d0 killed without a file of the output's name" ""

finish
