#!/usr/bin/env bash
# A start of qvxconv loads no shared library beyond the C and C++ runtimes:
# the speech codecs are linked in, and libavcodec is loaded only for G.723.1.
source "$QVX_CLI_LIB"

needed=$(readelf -d "$QVXCONV" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] && pass || fail "readelf found no needed library in $QVXCONV"
for library in $needed; do
  case "$library" in
    libc.so.* | libm.so.* | libstdc++.so.* | libgcc_s.so.*) pass ;;
    libasan.so.* | libubsan.so.*) pass ;;  # the sanitizer build's runtimes
    *) fail "$QVXCONV needs $library at start" ;;
  esac
done

# The G.723.1 codec still finds its library when a file needs it.
run -d2 -owav "$QVX_TEST_DATA/audio/g7231_v10.qvx" out.wav
expect_rc 0 "G.723.1 to WAV"
[ -s out.wav ] && pass || fail "G.723.1 to WAV wrote nothing"

finish
