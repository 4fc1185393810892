#!/usr/bin/env bash
# -d1 on damaged 3GP files, each a cut or a few changed bytes of a good
# ffmpeg-made file: every one is refused quickly with an "ERR: " line and
# exit code 255, no output appears under either name, and nothing hangs.
source "$QVX_CLI_LIB"
C=$QVX_TEST_DATA/convert3gp
END=$C/h263_qcif_amrnb.3gp           # movie box after the media data
FIRST=$C/h263_cif_hint_faststart.3gp # movie box first

# offset_of FILE TAG [N]: the file position of the Nth (from 1) box type TAG.
offset_of() { grep -obUa "$2" "$1" | sed -n "${3:-1}p" | cut -d: -f1; }
# patch FILE OFFSET HEX: overwrites bytes in place.
patch() { printf "$(sed 's/../\\x&/g' <<<"$3")" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }
# variant NAME SOURCE: a copy to damage.
variant() { cp "$2" "$1"; chmod u+w "$1"; }

: >empty.3gp
variant moov_cut.3gp "$END"
truncate -s $(($(offset_of "$END" moov) + 300)) moov_cut.3gp
variant mdat_cut.3gp "$FIRST"
truncate -s $(($(offset_of "$FIRST" mdat) + 20000)) mdat_cut.3gp
variant mdat_zero.3gp "$END"  # size 0: the media data runs to the end and swallows the movie box
patch mdat_zero.3gp $(($(offset_of "$END" mdat) - 4)) 00000000
variant mdat_empty.3gp "$FIRST"  # an empty media data box, the tables still pointing into it
patch mdat_empty.3gp $(($(offset_of "$FIRST" mdat) - 4)) 00000008
truncate -s $(($(offset_of "$FIRST" mdat) + 4)) mdat_empty.3gp
variant stsz_count.3gp "$END"  # more sizes claimed than the box holds
patch stsz_count.3gp $(($(offset_of "$END" stsz) + 12)) ffffffff
variant stsc_count.3gp "$END"  # chunks holding more samples than stsz sizes
patch stsc_count.3gp $(($(offset_of "$END" stsc) + 16)) 00100000
variant stco_offset.3gp "$END"  # a chunk past the end of the file
patch stco_offset.3gp $(($(offset_of "$END" stco) + 12)) 7fffff00
variant stco_wrap.3gp "$END"  # a chunk whose offset plus sizes wraps 32 bits
patch stco_wrap.3gp $(($(offset_of "$END" stco) + 12)) ffffffff
variant stsc_order.3gp "$END"  # stsc not starting at chunk 1
patch stsc_order.3gp $(($(offset_of "$END" stsc) + 12)) 00000002
variant sound_stco.3gp "$END"  # the sound track's chunk past the end
patch sound_stco.3gp $(($(offset_of "$END" stco 2) + 12)) 7fffff00
variant no_stco.3gp "$END"  # the video track's chunk offsets renamed away
patch no_stco.3gp "$(offset_of "$END" stco)" 78787878
variant two_video.3gp "$FIRST"  # a hint track's media header renamed to a video one
patch two_video.3gp "$(offset_of "$FIRST" hmhd)" 766d6864
variant two_sound.3gp "$FIRST"  # ... and to a sound one
patch two_sound.3gp "$(offset_of "$FIRST" hmhd)" 736d6864

# file                 expected message
while read -r file message; do
  rm -f v.qvx s.amr
  timeout 20 "$QVXCONV" -d1 -atz08 v.qvx s.amr "$file" >.out 2>.err
  RC=$?
  ERR=$(cat .err)
  expect_rc 255 "$file"
  expect_contains "$ERR" "ERR: " "$file"
  expect_contains "$ERR" "$message" "$file"
  # The video file of sound_stco.3gp is complete; no other output may exist.
  [ "$file" = sound_stco.3gp ] || expect_no_file v.qvx "$file"
  expect_no_file s.amr "$file"
done <<'EOF'
empty.3gp       Error parsing 3gp file (empty.3gp)
moov_cut.3gp    ERR: 
mdat_cut.3gp    Invalid size found in box
mdat_zero.3gp   Error parsing 3gp file (mdat_zero.3gp)
mdat_empty.3gp  Error: Corrupted media (video) in source file
stsz_count.3gp  stsz
stsc_count.3gp  Error: Corrupted media (video) in source file
stco_offset.3gp Error: Corrupted media (video) in source file
stco_wrap.3gp   Error: Corrupted media (video) in source file
stsc_order.3gp  Error: Corrupted media (video) in source file
sound_stco.3gp  Error: Corrupted media (sound) in source file
no_stco.3gp     Error parsing 3gp file (no_stco.3gp)
two_video.3gp   Error: Multiple video traks in source file
two_sound.3gp   Error: Multiple sound traks in source file
EOF
leftovers=$(ls -A | grep -v '^\.out$\|^\.err$' | grep '^\.')
[ -z "$leftovers" ] && pass || fail "temporary files left behind: $leftovers"

# Pictures the analysis refuses, each a patch of the QCIF file's first or
# second video sample. A first picture of 16CIF is refused before any output
# exists, like a 16CIF track; a later picture that cannot be analysed fails
# the conversion with its frame number and what was wrong, then the usual
# error, and the video file's temporary goes with it.
# sample_at N: the file position of the Nth (from 1) video sample of END.
sample_at() { ffprobe -v error -select_streams v -show_entries packet=pos -of csv=p=0 "$END" | sed -n "$1p"; }
# Byte 4 of a picture holds PTYPE bits 3 to 10; the source format (bits 6
# to 8) of QCIF is 2. 08 and 0A: QCIF I and P; 14 and 16: 16CIF; 02: format 0.
# file               sample offset bytes    stderr, "|" for a line break
while read -r file sample offset bytes message; do
  variant "$file" "$END"
  patch "$file" $(($(sample_at "$sample") + offset)) "$bytes"
  rm -f v.qvx s.amr
  run -d1 -atz08 v.qvx s.amr "$file"
  expect_rc 255 "$file"
  # Without the source file and line of each message.
  [ "$(sed 's/^ERR: [^ ]*([0-9]*): /ERR: /' <<<"$ERR" | tr '\n' '|')" = "$message|" ] && pass ||
    fail "$file: stderr: $ERR"
  expect_no_file v.qvx "$file"
  expect_no_file s.amr "$file"
done <<'EOF'
first_16cif.3gp      1 4 14         ERR: 3gp file containing H.263 of 1408x1152 not supported: the largest picture is 4CIF (704x576)
second_no_psc.3gp    2 0 000000     ERR: Error: Analysing H.263 frame 2 in source file: no picture start code|ERR: Error: Processing media (video) in source file
second_format0.3gp   2 4 02         ERR: Error: Analysing H.263 frame 2 in source file: picture header refused|ERR: Error: Processing media (video) in source file
second_16cif.3gp     2 4 16         ERR: Error: Analysing H.263 frame 2 in source file: picture too large|ERR: Error: Processing media (video) in source file
second_mb_codes.3gp  2 10 ffffffff  ERR: Error: Analysing H.263 frame 2 in source file: macroblock layer error|ERR: Error: Processing media (video) in source file
EOF
leftovers=$(ls -A | grep -v '^\.out$\|^\.err$' | grep '^\.')
[ -z "$leftovers" ] && pass || fail "temporary files left behind: $leftovers"

# An s263 entry without a picture size (0x0 or 0x144) over QCIF pictures:
# the analysis takes the first picture's size, and the video file is the one
# the whole entry gives. When the first picture names no size either (source
# format 0), the entry is refused before any output exists.
"$QVXCONV" -d1 -atz08 whole.qvx whole.amr "$END" >/dev/null
s263=$(offset_of "$END" s263)
# file            width/height first-byte-4 stderr
while read -r file size byte4 message; do
  variant "$file" "$END"
  patch "$file" $((s263 + 28)) "$size"  # width and height of the visual sample entry
  [ "$byte4" = - ] || patch "$file" $(($(sample_at 1) + 4)) "$byte4"
  rm -f v.qvx s.amr
  run -d1 -atz08 v.qvx s.amr "$file"
  if [ -z "$message" ]; then
    expect_rc 0 "$file"
    expect_same_file v.qvx whole.qvx "$file"
  else
    expect_rc 255 "$file"
    [ "$(sed 's/^ERR: [^ ]*([0-9]*): /ERR: /' <<<"$ERR")" = "$message" ] && pass || fail "$file: stderr: $ERR"
    expect_no_file v.qvx "$file"
    expect_no_file s.amr "$file"
  fi
done <<'EOF'
s263_0x0.3gp      00000000 -
s263_0x144.3gp    00000090 -
s263_0x0_fmt0.3gp 00000000 02 ERR: 3gp file containing H.263 of 0x0 not supported: neither the sample entry nor the first picture gives a picture size
EOF
leftovers=$(ls -A | grep -v '^\.out$\|^\.err$' | grep '^\.')
[ -z "$leftovers" ] && pass || fail "temporary files left behind: $leftovers"

# An AMR frame longer than what is left of its sample: the warning once per
# run, the rest of each such sample dropped, and no read past the sample.
variant short_amr.3gp "$END"
patch short_amr.3gp $(($(offset_of "$END" stsz 2) + 8)) 0000001f  # 31-byte samples of 32-byte frames
run -d1 -atz08 v.qvx s.amr short_amr.3gp
expect_rc 0 "AMR frames past their sample"
[ "$(grep -c 'Warning: Corrupted AMR-NB sound samples detected in source file short_amr.3gp; ftype\[7\]' <<<"$OUT")" = 1 ] &&
  pass || fail "AMR frames past their sample: one warning expected: $OUT"

# A movie timescale of 0.
rm -f v.qvx s.amr
variant mvhd_zero.3gp "$END"
patch mvhd_zero.3gp $(($(offset_of "$END" mvhd) + 16)) 00000000
run -d1 v.qvx s.amr mvhd_zero.3gp
expect_rc 255 "movie timescale 0"
expect_contains "$ERR" "Error parsing 3gp file (mvhd_zero.3gp)" "movie timescale 0"
# A video media timescale of 0 fails before any output exists.
variant mdhd_zero.3gp "$END"
patch mdhd_zero.3gp $(($(offset_of "$END" mdhd) + 16)) 00000000
run -d1 v.qvx s.amr mdhd_zero.3gp
expect_contains "$ERR" "Error: Undefined video timescale in source file" "video timescale 0"
expect_no_file v.qvx "video timescale 0"

# An mp4v entry whose decoder configuration is not MPEG-4 visual (here
# AAC's object type) ends the program with exit code 1.
variant mp4v_audio.3gp "$C/mpeg4_vol_amrnb2.3gp"
patch mp4v_audio.3gp $(($(offset_of "$C/mpeg4_vol_amrnb2.3gp" esds) + 21)) 40  # objectTypeIndication
run -d1 v.qvx s.amr mp4v_audio.3gp
expect_rc 1 "mp4v of another object type"
expect_contains "$ERR" "Bad 3GP file, only MP4 Video codec accepted in mp4v box" "mp4v of another object type"
expect_no_file v.qvx "mp4v of another object type"

# Fragmented files keep samples outside the tables the conversion reads.
run -d1 v.qvx s.amr "$QVX_TEST_DATA/box/fragmented.3gp"
expect_rc 255 "fragmented"
expect_contains "$ERR" "is fragmented; movie fragments are not supported" "fragmented"
run -d1 v.qvx s.amr missing.3gp
expect_contains "$ERR" "Error opening 3gp file (missing.3gp)" "missing input"

finish
