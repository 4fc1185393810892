#pragma once

#include <vector>

#include "box/Box.h"
#include "box/ChunkDef.h"

class CHintSample;

namespace Krvn3gp {

// The media data box. The writer streams samples into it: the first sample
// writes a placeholder header, each sample is written at once and recorded
// in one of four lists, and WriteHeader puts the final size in place. Read
// from a file it keeps only its header.
class MdatBox : public Box {
public:
    // The size field is 32 bits: header and payload must fit.
    static constexpr uint32_t kMaxPayload = UINT32_MAX - 8;

    MdatBox() : Box("mdat") {}

    // Its bytes are written sample by sample, never as a whole.
    std::ostream& Write(std::ostream& os) override { return os; }
    uint32_t CalcSize() const override { return payloadSize + 8; }

    virtual std::ostream& WriteHeader(std::ostream& os);
    virtual std::ostream& AddSample(std::ostream& os, std::vector<ChunkDef>& list, const uint8_t* data,
                                    uint32_t length);
    virtual std::ostream& AddHintSample(std::ostream& os, std::vector<ChunkDef>& list, CHintSample* sample);

    std::ostream& AddVideoSample(std::ostream& os, const uint8_t* data, uint32_t length)
    {
        return AddSample(os, videoChunks, data, length);
    }
    std::ostream& AddVideoHintSample(std::ostream& os, CHintSample* sample)
    {
        return AddHintSample(os, videoHintChunks, sample);
    }
    std::ostream& AddAudioSample(std::ostream& os, const uint8_t* data, uint32_t length)
    {
        return AddSample(os, audioChunks, data, length);
    }
    std::ostream& AddAudioHintSample(std::ostream& os, CHintSample* sample)
    {
        return AddHintSample(os, audioHintChunks, sample);
    }

    bool headerWritten = false;
    uint32_t payloadSize = 0;
    std::vector<ChunkDef> videoChunks;      // list 0: video media samples
    std::vector<ChunkDef> videoHintChunks;  // list 1: video hint samples
    std::vector<ChunkDef> audioChunks;      // list 2: audio media samples
    std::vector<ChunkDef> audioHintChunks;  // list 3: audio hint samples

protected:
    bool AcceptsLargeSize() const override { return true; }

private:
    void WriteHeaderBytes(std::ostream& os);
    // Writes the placeholder header if needed, checks that `length` more
    // bytes keep the box and the sample's offset within 32 bits, and records
    // where the sample goes.
    void BeginSample(std::ostream& os, std::vector<ChunkDef>& list, uint32_t length);

    std::vector<uint8_t> m_hintBytes;  // the hint sample being written, kept from sample to sample
};

}  // namespace Krvn3gp
