#pragma once

#include <cstdint>
#include <vector>

#include "box/AVCCBox.h"
#include "box/ESDBox.h"
#include "box/H263SampleEntry.h"
#include "box/H263SpecificBox.h"
#include "box/H264SampleEntry.h"
#include "box/MP4VisualSampleEntry.h"
#include "tool/TrackData.h"

// The video track; only the sample entry of its codec is linked.
struct VideoTrackData : TrackData {
    Krvn3gp::H263SampleEntry s263;
    Krvn3gp::H263SpecificBox d263;
    Krvn3gp::MP4VisualSampleEntry mp4v;
    Krvn3gp::H264SampleEntry avc1;
    Krvn3gp::ESDBox esds;
    Krvn3gp::AVCCBox avcC;

    uint32_t codecId = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitRate = 0;
    // Numbers (from 1) of the frames the codec's key-frame test passed,
    // gathered by the time-to-sample pass.
    std::vector<uint32_t> keyFrames;
};
