#pragma once

#include <cstdint>

#include "box/DataEntryBox.h"
#include "box/DinfBox.h"
#include "box/DrefBox.h"
#include "box/EdtsBox.h"
#include "box/ElstBox.h"
#include "box/HdlrBox.h"
#include "box/MdhdBox.h"
#include "box/MdiaBox.h"
#include "box/MinfBox.h"
#include "box/StblBox.h"
#include "box/StcoBox.h"
#include "box/StscBox.h"
#include "box/StsdBox.h"
#include "box/StssBox.h"
#include "box/StszBox.h"
#include "box/SttsBox.h"
#include "box/TkhdBox.h"
#include "box/TrakBox.h"
#include "box/VmhdBox.h"

struct HintTrackData;

// The boxes every track of the 3GP writer has, held by value so that each
// can be rewritten in place after the media is written, and the numbers the
// writer carries from one step to the next. The trak comes first: the set is
// added to the movie box as its TrakBox.
struct TrackData {
    TrackData() = default;
    TrackData(const TrackData&) = delete;
    TrackData& operator=(const TrackData&) = delete;

    Krvn3gp::TrakBox trak;
    Krvn3gp::TkhdBox tkhd;
    Krvn3gp::MdiaBox mdia;
    Krvn3gp::MdhdBox mdhd;
    Krvn3gp::HdlrBox hdlr;
    Krvn3gp::MinfBox minf;
    Krvn3gp::VmhdBox vmhd;
    Krvn3gp::DinfBox dinf;
    Krvn3gp::DrefBox dref;
    Krvn3gp::DataEntryBox url;
    Krvn3gp::StblBox stbl;
    Krvn3gp::StsdBox stsd;
    Krvn3gp::SttsBox stts;
    Krvn3gp::StscBox stsc;
    Krvn3gp::StszBox stsz;
    Krvn3gp::StcoBox stco;
    Krvn3gp::StssBox stss;
    Krvn3gp::EdtsBox edts;
    Krvn3gp::ElstBox elst;

    uint32_t sampleCount = 0;     // frames of the input
    uint32_t clockRate = 0;       // media clock in Hz: 90000 for video, the sample rate for audio
    uint32_t endTime = 0;         // the stts deltas summed, in clock ticks
    uint32_t mediaTimescale = 0;  // of the mdhd
    uint32_t mediaDuration = 0;   // of the mdhd, in mediaTimescale units
    uint32_t movieDuration = 0;   // of the non-empty edit, in movie units
    uint32_t startDelay = 0;      // of the empty edit, in movie units
    uint32_t maxPacketSize = 0;   // largest RTP packet sent by the hint track, header included
    HintTrackData* hintTrack = nullptr;  // not owned
};
