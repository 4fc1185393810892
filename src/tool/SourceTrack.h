#pragma once

#include <cstdint>
#include <memory>

#include "box/ElstBox.h"
#include "box/MdhdBox.h"
#include "box/StblBox.h"
#include "media/QVXFile.h"

// What the 3GP-to-proprietary conversion reads of one track of the box tree;
// the tree owns the boxes. Every table the sample walk needs is present once
// the track has been accepted.
struct SourceTrack {
    const Krvn3gp::MdhdBox* mdhd = nullptr;
    const Krvn3gp::StblBox* stbl = nullptr;
    const Krvn3gp::ElstBox* elst = nullptr;  // null without an edit list

    uint32_t Timescale() const { return mdhd->timescale; }
    // The media header's duration in ms, truncated; the timescale is not 0.
    uint32_t MediaLengthMs() const;
};

// A computed value that goes into a 32-bit field: refused, not wrapped or
// left undefined, when it does not fit.
uint32_t CheckedU32(double value, const char* what);

// Frees an output file object that may still hold its file open after a
// failure: the file is closed as it stands, without the final headers
// (the output it was written to is discarded anyway).
struct DiscardOutputFile {
    void operator()(QVXFile* file) const;
};

template <typename File>
using OutputFilePtr = std::unique_ptr<File, DiscardOutputFile>;
