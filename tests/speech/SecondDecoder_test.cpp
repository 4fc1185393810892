#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SpeechTestUtil.h"
#include "speech/UscCodec.h"

// Our decodes of our own encoded frames against ffmpeg's decoders. The
// reference is ffmpeg's output, never the original waveform.

using speechtest::Codec;

namespace {

struct Coded {
    std::vector<uint8_t> stream;             // as the raw format ffmpeg reads
    std::vector<std::vector<uint8_t>> frames;  // one coded frame each
};

// Frames through EncodeFrame (non-AMR codecs).
Coded EncodePlain(const char* name, uint32_t rate, uint32_t vad, const std::vector<uint8_t>& pcm)
{
    Codec codec(name, UscDirection::kEncode, rate, vad);
    EXPECT_TRUE(codec.ok) << name;
    Coded coded;
    const uint32_t framesize = codec.info().params.framesize;
    for (size_t at = 0; codec.ok && at + framesize <= pcm.size(); at += framesize) {
        uint8_t out[128];
        UscPcmStream in{const_cast<uint8_t*>(pcm.data() + at), int32_t(framesize), {}, 0, 0};
        UscBitstream bits{out, 0, 0, 0, sizeof out};
        EXPECT_EQ(EncodeFrame(codec.usc(), in, bits), int32_t(framesize));
        coded.frames.emplace_back(out, out + bits.nbytes);
        coded.stream.insert(coded.stream.end(), out, out + bits.nbytes);
    }
    return coded;
}

std::vector<int16_t> DecodePlain(const char* name, uint32_t rate, const Coded& coded)
{
    Codec codec(name, UscDirection::kDecode, rate);
    EXPECT_TRUE(codec.ok) << name;
    std::vector<uint8_t> pcm;
    for (const auto& frame : coded.frames) {
        uint8_t out[640];
        UscBitstream bits{const_cast<uint8_t*>(frame.data()), int32_t(frame.size()), 3, rate, 0};
        UscPcmStream samples{out, 0, {}, 0, sizeof out};
        EXPECT_GE(DecodeFrame(codec.usc(), bits, samples), 0) << name;
        pcm.insert(pcm.end(), out, out + samples.nbytes);
    }
    return speechtest::Samples(pcm);
}

// AMR frames through ProcessOneFrame, in the AMR storage format.
Coded EncodeAmr(const char* name, uint32_t rate, uint32_t vad, const std::vector<uint8_t>& pcm, const char* magic)
{
    Codec codec(name, UscDirection::kEncode, rate, vad);
    EXPECT_TRUE(codec.ok) << name;
    Coded coded;
    coded.stream.assign(magic, magic + std::strlen(magic));
    const uint32_t framesize = codec.info().params.framesize;
    for (size_t at = 0; codec.ok && at + framesize <= pcm.size(); at += framesize) {
        uint8_t out[64];
        uint32_t consumed = 0, produced = 0;
        EXPECT_EQ(ProcessOneFrame(codec.usc(), pcm.data() + at, framesize, out, sizeof out, &consumed, &produced), 0);
        coded.frames.emplace_back(out, out + produced);
        coded.stream.insert(coded.stream.end(), out, out + produced);
    }
    return coded;
}

std::vector<int16_t> DecodeAmr(const char* name, uint32_t rate, const Coded& coded)
{
    Codec codec(name, UscDirection::kDecode, rate);
    EXPECT_TRUE(codec.ok) << name;
    std::vector<uint8_t> pcm;
    for (const auto& frame : coded.frames) {
        uint8_t out[640];
        uint32_t consumed = 0, produced = 0;
        EXPECT_EQ(ProcessOneFrame(codec.usc(), frame.data(), uint32_t(frame.size()), out, sizeof out, &consumed,
                                  &produced),
                  0);
        EXPECT_EQ(consumed, frame.size());
        pcm.insert(pcm.end(), out, out + produced);
    }
    return speechtest::Samples(pcm);
}

struct Case {
    const char* label;
    const char* codec;
    uint32_t rate;
    uint32_t vad;
    bool amr;
    uint32_t sampleRate;
    const char* ffmpegInput;
    // 200 = identical. spandsp's and ffmpeg's G.726 differ by a step now and
    // then; AMR, G.729A are different implementations (float or other
    // postfilters), so only close. A wrong bit order or packing falls far below.
    double minSnrDb;
};

class SecondDecoder : public testing::TestWithParam<Case> {};

TEST_P(SecondDecoder, OurDecodeMatchesFfmpeg)
{
    if (!speechtest::HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg not installed";
    const Case& c = GetParam();
    const auto pcm = speechtest::TestSignal(c.sampleRate, c.sampleRate);  // one second
    const char* magic = c.sampleRate == 16000 ? "#!AMR-WB\n" : "#!AMR\n";
    const Coded coded = c.amr ? EncodeAmr(c.codec, c.rate, c.vad, pcm, magic) : EncodePlain(c.codec, c.rate, c.vad, pcm);
    const auto ours = c.amr ? DecodeAmr(c.codec, c.rate, coded) : DecodePlain(c.codec, c.rate, coded);
    const auto theirs = speechtest::FfmpegDecode(coded.stream, c.ffmpegInput, c.label);
    ASSERT_GT(ours.size(), pcm.size() / 2 - 240);  // whole frames of one second
    ASSERT_EQ(theirs.size(), ours.size());
    const double snr = speechtest::SnrDb(theirs, ours);
    RecordProperty("snr_db", std::to_string(snr));

    EXPECT_GE(snr, c.minSnrDb) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Codecs, SecondDecoder,
    testing::Values(Case{"g711a", "IPP_G711A", 64000, 0, false, 8000, "-f alaw -ar 8000 -ac 1", 200},
                    Case{"g711u", "IPP_G711U", 64000, 0, false, 8000, "-f mulaw -ar 8000 -ac 1", 200},
                    Case{"g726", "IPP_G726", 32000, 0, false, 8000, "-f g726le -code_size 4 -sample_rate 8000", 40},
                    Case{"g726_24k", "IPP_G726", 24000, 0, false, 8000, "-f g726le -code_size 3 -sample_rate 8000",
                         15},
                    Case{"g729a", "IPP_G729A_FP", 8000, 0, false, 8000, "-f g729", 20},
                    Case{"g7231", "IPP_G723.1", 6300, 0, false, 8000, "-f g723_1", 200},
                    Case{"amrnb122", "IPP_GSMAMR", 12200, 0, true, 8000, "-f amr", 20},
                    Case{"amrnb475", "IPP_GSMAMR", 4750, 0, true, 8000, "-f amr", 20},
                    Case{"amrwb", "IPP_AMRWB", 23850, 0, true, 16000, "-f amr", 20}),
    [](const testing::TestParamInfo<Case>& test) { return std::string(test.param.label); });

}  // namespace

namespace {

// 5.3 kbit/s, SID and untransmitted frames cannot be made by any encoder
// here: hand-made frames, told apart by the two low bits of their first byte.
TEST(SecondDecoderG7231, DecodesEveryFrameTypeLikeFfmpeg)
{
    if (!speechtest::HaveFfmpeg())
        GTEST_SKIP() << "ffmpeg not installed";
    const Coded speech = EncodePlain("IPP_G723.1", 6300, 0, speechtest::TestSignal(8000, 480));
    ASSERT_EQ(speech.frames.size(), 2u);
    Coded coded;
    std::vector<uint8_t> low(20);
    for (size_t i = 0; i < low.size(); ++i)
        low[i] = static_cast<uint8_t>(0x5A ^ (i * 37));
    low[0] = static_cast<uint8_t>((low[0] & ~3) | 1);  // 5.3 kbit/s
    const std::vector<uint8_t> sid = {0x42, 0x13, 0x37, 0x00};  // SID
    const std::vector<uint8_t> untransmitted = {0x03};
    for (const auto& frame : {speech.frames[0], low, speech.frames[1], sid, untransmitted, untransmitted}) {
        coded.frames.push_back(frame);
        coded.stream.insert(coded.stream.end(), frame.begin(), frame.end());
    }
    Codec codec("IPP_G723.1", UscDirection::kDecode, 6300);
    ASSERT_TRUE(codec.ok);
    std::vector<uint8_t> pcm;
    const int32_t lengths[] = {24, 20, 24, 4, 1, 1};
    for (size_t i = 0; i < coded.frames.size(); ++i) {
        uint8_t out[480];
        UscBitstream bits{coded.frames[i].data(), int32_t(coded.frames[i].size()), 0, 0, 0};
        UscPcmStream samples{out, 0, {}, 0, sizeof out};
        EXPECT_EQ(DecodeFrame(codec.usc(), bits, samples), lengths[i]) << i;
        EXPECT_EQ(samples.nbytes, 480) << i;
        pcm.insert(pcm.end(), out, out + samples.nbytes);
    }
    // A frame shorter than its type says is refused, not read past.
    uint8_t cut[10] = {0x00};
    UscBitstream bits{cut, 10, 0, 0, 0};
    uint8_t out[480];
    UscPcmStream samples{out, 0, {}, 0, sizeof out};
    EXPECT_EQ(DecodeFrame(codec.usc(), bits, samples), -1);

    const auto theirs = speechtest::FfmpegDecode(coded.stream, "-f g723_1", "g7231_types");
    EXPECT_EQ(theirs, speechtest::Samples(pcm));
}

}  // namespace
