#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "ScratchFolder.h"
#include "speech/UscCodec.h"

namespace speechtest {

// A speech-like test signal: two partials with a slow swell, 16-bit PCM bytes.
inline std::vector<uint8_t> TestSignal(uint32_t sampleRate, uint32_t samples)
{
    std::vector<uint8_t> pcm(2 * samples);
    for (uint32_t i = 0; i < samples; ++i) {
        const double t = double(i) / sampleRate;
        const double swell = 0.6 + 0.4 * std::sin(2 * M_PI * 3 * t);
        const double v = swell * (6000 * std::sin(2 * M_PI * 330 * t) + 2500 * std::sin(2 * M_PI * 1210 * t + 0.5));
        StoreLe16(pcm.data() + 2 * i, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v))));
    }
    return pcm;
}

inline std::vector<int16_t> Samples(const std::vector<uint8_t>& pcm)
{
    std::vector<int16_t> s(pcm.size() / 2);
    PcmBytesToSamples(pcm.data(), s.data(), s.size());
    return s;
}

// Signal-to-difference ratio of b against a, in dB, over their common length.
inline double SnrDb(const std::vector<int16_t>& a, const std::vector<int16_t>& b)
{
    double signal = 0, noise = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        signal += double(a[i]) * a[i];
        noise += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    }
    return noise == 0 ? 200.0 : 10 * std::log10(signal / noise);
}

// A folder of this test process, removed when the process ends.
inline std::filesystem::path ScratchDir()
{
    static ScratchFolder folder("qvx_speech_");
    return folder.Path();
}

inline bool HaveFfmpeg() { return std::system("ffmpeg -hide_banner -version >/dev/null 2>&1") == 0; }

// Decodes `coded` with ffmpeg's own decoder; inputArgs name the raw format.
inline std::vector<int16_t> FfmpegDecode(const std::vector<uint8_t>& coded, const std::string& inputArgs,
                                         const std::string& tag)
{
    const auto dir = ScratchDir();
    const auto in = dir / (tag + ".in");
    const auto out = dir / (tag + ".pcm");
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(coded.data()),
                                                std::streamsize(coded.size()));
    const std::string cmd = "ffmpeg -hide_banner -loglevel error -y " + inputArgs + " -i '" + in.string() +
                            "' -f s16le -acodec pcm_s16le '" + out.string() + "'";
    if (std::system(cmd.c_str()) != 0)
        return {};
    std::ifstream f(out, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return Samples(bytes);
}

// A codec record through the whole set-up, for one direction.
struct Codec {
    UscCodecRecord record;
    bool ok = false;

    Codec(const char* name, UscDirection direction, uint32_t bitRate, uint32_t vad = 0)
    {
        SetCodecName(record, name);
        record.vad = vad;
        UscParams& usc = record.uscParams;
        if (LoadCodecByName(record) != 0 || AllocCodecInfo(usc) != 0 || GetCodecInfo(usc) != 0)
            return;
        if (direction == UscDirection::kEncode)
            SetEncoderParams(usc, bitRate, vad);
        else
            SetDecoderParams(usc, bitRate, vad);
        ok = AllocCodec(usc) == 0 && InitCodec(usc) == 0;
    }
    ~Codec() { FreeCodec(record.uscParams); }
    UscParams& usc() { return record.uscParams; }
    const UscCodecInfo& info() { return *record.uscParams.pInfo; }
};

}  // namespace speechtest
