/* amrenc nb|wb FRAMES OUT [MODE [dtx]]: a 440 Hz tone in AMR storage format
 * (RFC 4867 section 5), for the 3GP fixtures: Debian's ffmpeg has no AMR
 * encoder. MODE defaults to 12.2 kbit/s (NB) and 23.05 kbit/s (WB). With
 * dtx the middle third is silence, sent as SID and no-data frames. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <opencore-amrnb/interf_enc.h>
#include <vo-amrwbenc/enc_if.h>
int main(int argc, char** argv)
{
    int wide = strcmp(argv[1], "wb") == 0, frames = atoi(argv[2]);
    int mode = argc > 4 ? atoi(argv[4]) : wide ? 8 : MR122;
    int dtx = argc > 5 && strcmp(argv[5], "dtx") == 0;
    int n = wide ? 320 : 160, rate = wide ? 16000 : 8000;
    FILE* out = fopen(argv[3], "wb");
    fputs(wide ? "#!AMR-WB\n" : "#!AMR\n", out);
    void* st = wide ? E_IF_init() : Encoder_Interface_init(dtx);
    for (int f = 0; f < frames; f++) {
        short pcm[320];
        unsigned char buf[64];
        for (int i = 0; i < n; i++)
            pcm[i] = dtx && 3 * f >= frames && 3 * f < 2 * frames
                         ? 0 : (short)(8000 * sin(2 * M_PI * 440 * (f * n + i) / rate));
        int len = wide ? E_IF_encode(st, mode, pcm, buf, dtx) : Encoder_Interface_Encode(st, mode, pcm, buf, 0);
        fwrite(buf, 1, len, out);
    }
    if (wide) E_IF_exit(st); else Encoder_Interface_exit(st);
    fclose(out);
    return 0;
}
