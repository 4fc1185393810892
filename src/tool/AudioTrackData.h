#pragma once

#include "box/AMRSampleEntry.h"
#include "box/AMRSpecificBox.h"
#include "box/SmhdBox.h"
#include "tool/TrackData.h"

// The AMR sound track.
struct AudioTrackData : TrackData {
    Krvn3gp::SmhdBox smhd;
    Krvn3gp::AMRSampleEntry samr;
    Krvn3gp::AMRSpecificBox damr;
};
