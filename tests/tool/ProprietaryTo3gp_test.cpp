// The whole 3GP writer on small inputs built in the test, its output read
// back: the boxes rewritten in place after the media (dimensions, packet
// size, sizes and offsets) and the order in which the frames were written.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "box/Simple3gp.h"
#include "media/MediaFormats.h"
#include "media/audio/AudioFileBuilder.h"
#include "media/video/VideoFileBuilder.h"
#include "tool/ProprietaryTo3gp.h"

namespace {

using testvideo::Bytes;

struct Written {
    Bytes file;
    Krvn3gp::Simple3gp tree;

    Krvn3gp::TrakBox& Track(uint32_t id)
    {
        for (Krvn3gp::TrakBox* t : tree.moov->traks)
            if (t->tkhd->track_ID == id)
                return *t;
        throw std::runtime_error("no track " + std::to_string(id));
    }
    Krvn3gp::StblBox& Stbl(uint32_t id) { return *Track(id).mdia->minf->stbl; }
    Bytes Sample(uint32_t id, size_t i)
    {
        Krvn3gp::StblBox& stbl = Stbl(id);
        const uint32_t at = stbl.stco->entries.at(i);
        return Bytes(file.begin() + at, file.begin() + at + stbl.stsz->sizes.at(i));
    }
    // Our reader keeps no "rtp " entry: maxpacketsize is read in place.
    uint32_t MaxPacketSize(uint32_t id)
    {
        const size_t at = static_cast<size_t>(Stbl(id).stsd->start) + 16 + 20;
        return uint32_t(file[at]) << 24 | uint32_t(file[at + 1]) << 16 | uint32_t(file[at + 2]) << 8 | file[at + 3];
    }
};

void Convert(const std::string& video, const std::string& sound, const std::string& out, Written& written)
{
    ProprietaryTo3gpParams params;
    params.videoFileName = video.c_str();
    params.soundFileName = sound.c_str();
    params.file3gpName = out.c_str();
    params.videoCodec = VIDEO_CODEC_H263;
    params.audioFormat = AUDIO_FILE_FORMAT_AMR_NB;
    ConvertProprietaryTo3gp(&params);
    written.file = testvideo::ReadAll(out);
    std::ifstream in(out, std::ios::binary);
    written.tree.Read(in, 0);
}

// Ten AMR frames, 20 ms apart, the first stamped `first`.
std::string AmrSound(uint32_t first = 0, const std::string& name = "sound.qvx")
{
    std::vector<audiotest::Frame> frames;
    for (uint32_t i = 0; i < 10; ++i) {
        audiotest::Frame f;
        f.timeStamp = first + i * 160;
        f.payload = audiotest::AmrFrame(static_cast<uint8_t>(i));
        f.payload.insert(f.payload.begin(), 0xF0);  // CMR
        frames.push_back(f);
    }
    audiotest::Layout layout;
    layout.version = 8;
    return audiotest::Write(name, audiotest::Build(layout, frames));
}

class ProprietaryTo3gp : public testing::Test {
protected:
    void SetUp() override
    {
        testvideo::FileRecipe recipe;
        recipe.frames = testvideo::SampleFrames();  // I, P, P, I at 15 fps, RFC 2190 mode A
        // The largest payload the H.263 packetiser makes: a 1492-byte RTP packet.
        recipe.frames[2].packets[1].payload = testvideo::H263Slice(1480);
        recipe.frames[2].packets.resize(2);  // not its 3-byte packet, shorter than a payload header
        m_frames = recipe.frames;
        m_video = testvideo::WriteTemp("video.qvx", testvideo::Build(recipe));
        Convert(m_video, AmrSound(), testvideo::TempPath("out.3gp"), m_out);
    }

    // The tracks of the media samples in the order they were written.
    static std::string WriteOrder(Written& out)
    {
        std::vector<std::pair<uint32_t, char>> written;
        for (uint32_t at : out.Stbl(1).stco->entries)
            written.emplace_back(at, 'V');
        for (uint32_t at : out.Stbl(2).stco->entries)
            written.emplace_back(at, 'A');
        std::sort(written.begin(), written.end());
        std::string order;
        for (const auto& w : written)
            order += w.second;
        return order;
    }

    std::string m_video;

    std::vector<testvideo::Frame> m_frames;
    Written m_out;
};

TEST_F(ProprietaryTo3gp, RewritesDimensionsAndThePacketSizeInPlace)
{
    for (uint32_t id : {1u, 3u}) {  // 16.16 fixed point in the video track and its hint track
        EXPECT_EQ(m_out.Track(id).tkhd->width, 176u << 16);
        EXPECT_EQ(m_out.Track(id).tkhd->height, 144u << 16);
    }
    EXPECT_EQ(m_out.MaxPacketSize(3), 1492u);
    EXPECT_EQ(m_out.MaxPacketSize(4), 1400u);  // AMR packets are small
    EXPECT_EQ(m_out.Track(1).mdia->mdhd->timescale, 150000u);
    EXPECT_EQ(m_out.Track(3).mdia->mdhd->timescale, 90000u);
    EXPECT_EQ(m_out.Track(1).tkhd->duration, 2667u);  // 4 frames of 1/15 s, rounded up
    EXPECT_EQ(m_out.tree.moov->mvhd->duration, 2667u);  // the longer track: 10 AMR frames last 2000
}

TEST_F(ProprietaryTo3gp, OffsetsPointAtEachMediaSampleAndItsHintSample)
{
    for (size_t i = 0; i < m_frames.size(); ++i) {
        Bytes expected;  // mode A payloads without their 4-byte headers
        for (const testvideo::Packet& p : m_frames[i].packets)
            expected.insert(expected.end(), p.payload.begin() + 4, p.payload.end());
        EXPECT_EQ(m_out.Sample(1, i), expected) << "frame " << i + 1;
        const Krvn3gp::StblBox& video = m_out.Stbl(1);
        EXPECT_EQ(m_out.Stbl(3).stco->entries[i], video.stco->entries[i] + video.stsz->sizes[i]);
    }
    for (size_t i = 0; i < 10; ++i) {
        Bytes frame = audiotest::AmrFrame(static_cast<uint8_t>(i));
        EXPECT_EQ(m_out.Sample(2, i), frame) << "audio frame " << i + 1;
        const Krvn3gp::StblBox& audio = m_out.Stbl(2);
        EXPECT_EQ(m_out.Stbl(4).stco->entries[i], audio.stco->entries[i] + audio.stsz->sizes[i]);
    }
}

// Video goes first (ties go to video); audio follows while its time stays
// below the last video frame's, 6000 ticks a frame against 1800 an AMR frame.
TEST_F(ProprietaryTo3gp, InterleavesFramesByTime)
{
    EXPECT_EQ(WriteOrder(m_out), "VVAAAAAVAAAVAA");
}

// Each track's time runs from its own first frame: sound stamped from far
// into a recording, or from just before its time on the video clock would
// pass 2^32 (after about 99 minutes at 8 kHz), interleaves the same way.
TEST_F(ProprietaryTo3gp, InterleavesSoundStampedLateByTheTimeSinceItsFirstFrame)
{
    for (uint32_t first : {8000u * 60 * 30, 0xFFFFFFFFu / 90 - 3 * 160, 0xFFFFFFFFu / 90 + 160}) {
        Written out;
        Convert(m_video, AmrSound(first, "late.qvx"), testvideo::TempPath("late.3gp"), out);
        EXPECT_EQ(WriteOrder(out), "VVAAAAAVAAAVAA") << "first stamp " << first;
    }
}

}  // namespace
