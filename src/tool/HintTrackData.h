#pragma once

#include "box/HmhdBox.h"
#include "box/RTPHintSampleEntry.h"
#include "box/TimeScaleEntry.h"
#include "box/TrackReferenceTypeBox.h"
#include "box/TrefBox.h"
#include "tool/TrackData.h"

// The RTP hint track of one media track.
struct HintTrackData : TrackData {
    Krvn3gp::TrefBox tref;
    Krvn3gp::HmhdBox hmhd;
    Krvn3gp::TrackReferenceTypeBox hint;
    Krvn3gp::TimeScaleEntry tims;
    Krvn3gp::RTPHintSampleEntry rtp;
};
