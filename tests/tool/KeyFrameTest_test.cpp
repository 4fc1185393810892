// The key-frame test on 3GP video media samples, which gives a track without
// a usable stored index its sync samples.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "media/MediaFormats.h"
#include "tool/KeyFrameTest.h"

namespace {

struct KeyFrameCase {
    const char* name;
    uint32_t codecId;
    std::vector<uint8_t> sample;
    uint32_t nalLengthSize;
    bool key;
};

class KeyFrame : public testing::TestWithParam<KeyFrameCase> {};

TEST_P(KeyFrame, FollowsThePictureType)
{
    const KeyFrameCase& c = GetParam();
    EXPECT_EQ(IsKeyFrameSample(c.codecId, c.sample, c.nalLengthSize), c.key);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFrame,
    testing::Values(
        //                                          PSC ........  TR/PTYPE PTYPE: QCIF, coding type
        KeyFrameCase{"h263_intra", VIDEO_CODEC_H263, {0x00, 0x00, 0x80, 0x02, 0x08, 0x00}, 0, true},
        KeyFrameCase{"h263_inter", VIDEO_CODEC_H263, {0x00, 0x00, 0x80, 0x02, 0x0A, 0x00}, 0, false},
        KeyFrameCase{"h263_no_start_code", VIDEO_CODEC_H263, {0x00, 0x01, 0x80, 0x02, 0x08, 0x00}, 0, false},
        KeyFrameCase{"h263_truncated", VIDEO_CODEC_H263, {0x00, 0x00, 0x80, 0x02}, 0, false},
        // Extended PTYPE, UFEP 001: OPPTYPE's 18 bits, then MPPTYPE's picture type.
        //                                                             fmt 111, UFEP 0|01 OPPTYPE..  type
        KeyFrameCase{"plusptype_intra", VIDEO_CODEC_H263_1998, {0x00, 0x00, 0x80, 0x02, 0x1C, 0x98, 0x21, 0x00},
                     0, true},
        KeyFrameCase{"plusptype_inter", VIDEO_CODEC_H263_1998, {0x00, 0x00, 0x80, 0x06, 0x1C, 0x98, 0x21, 0x04},
                     0, false},
        // UFEP 000: MPPTYPE right after it.
        KeyFrameCase{"plusptype_no_opptype_inter", VIDEO_CODEC_H263_1998, {0x00, 0x00, 0x80, 0x06, 0x1C, 0x10}, 0,
                     false},
        KeyFrameCase{"plusptype_no_opptype_intra", VIDEO_CODEC_H263_1998, {0x00, 0x00, 0x80, 0x06, 0x1C, 0x00}, 0,
                     true},
        KeyFrameCase{"mpeg4_ivop", VIDEO_CODEC_MPEG4, {0x00, 0x00, 0x01, 0xB6, 0x10, 0x00, 0x00}, 0, true},
        KeyFrameCase{"mpeg4_pvop", VIDEO_CODEC_MPEG4, {0x00, 0x00, 0x01, 0xB6, 0x50, 0x00, 0x00}, 0, false},
        // Length-prefixed units: SEI then IDR slice; a non-IDR slice alone.
        KeyFrameCase{"h264_idr_second", VIDEO_CODEC_H264, {0, 0, 0, 2, 0x06, 0x05, 0, 0, 0, 2, 0x65, 0x88}, 4, true},
        KeyFrameCase{"h264_non_idr", VIDEO_CODEC_H264, {0, 0, 0, 2, 0x41, 0x9A}, 4, false},
        KeyFrameCase{"h264_two_byte_lengths", VIDEO_CODEC_H264, {0, 2, 0x65, 0x88}, 2, true},
        // A length running past the sample ends the walk.
        KeyFrameCase{"h264_overlong", VIDEO_CODEC_H264, {0, 0, 0, 9, 0x41, 0x9A, 0, 0, 0, 2, 0x65, 0x88}, 4, false},
        KeyFrameCase{"h264_bad_length_size", VIDEO_CODEC_H264, {0, 0, 0, 2, 0x65, 0x88}, 3, false}),
    [](const testing::TestParamInfo<KeyFrameCase>& test) { return std::string(test.param.name); });

}  // namespace
