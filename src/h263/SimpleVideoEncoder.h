#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "framework/DefaultMemoryAllocator.h"
#include "framework/VideoEncoder.h"
#include "h263/H263PictureFault.h"
#include "h263/PacketizerInput.h"
#include "h263/SimpleEncoderParams.h"

namespace UMC {

// What the wrapper keeps between Init and the packetisers: the grid of its
// parameters, the error state, and the marks and vectors of the picture it
// parsed last with that picture's own grid.
struct H263AnalysisState {
    static constexpr uint32_t kMaxMacroblocks = 1584;  // 16CIF and larger do not fit

    int32_t width = 0;
    int32_t height = 0;
    int32_t reserved = 0;
    int32_t errorState = 1;  // 1 not initialised, 0 good, 3 a picture failed to parse
    H263PictureFault fault = H263_FAULT_NONE;  // why the last picture failed
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t count = 0;
    uint32_t marks[kMaxMacroblocks + 1] = {};
    uint32_t vectors[kMaxMacroblocks] = {};
    int32_t quantiser = 0;  // nothing sets it; QUANT of mode B packets

    // The picture parsed last: its grid and how much of the arrays it wrote.
    uint32_t markCount = 0;
    uint32_t vectorCount = 0;
    uint32_t pictureColumns = 0;
    uint32_t pictureRows = 0;
    uint32_t rowsPerGob = 0;
};

// Gives the H.263 parser the shape of an encoder of the framework: GetFrame
// parses the picture in its input, records where each macroblock starts,
// and hands the input bytes on unchanged as its output. It encodes nothing.
class SimpleVideoEncoder : public VideoEncoder {
public:
    SimpleVideoEncoder();
    ~SimpleVideoEncoder() override;

    [[nodiscard]] Status Init(BaseCodecParams* params) override;
    [[nodiscard]] Status GetFrame(MediaData* in, MediaData* out) override;
    [[nodiscard]] Status GetInfo(BaseCodecParams* params) override;
    Status Close() override;
    [[nodiscard]] Status Reset() override;
    [[nodiscard]] Status SetParams(BaseCodecParams* params) override;

    // Sets the grid from a picture size and clears the error state; refuses
    // a grid that is empty or larger than the mark arrays hold.
    [[nodiscard]] Status SetFrameSize(int32_t width, int32_t height);
    // Whether a picture of this size has no more macroblocks than the mark
    // arrays hold (4CIF's 1584); an empty one does.
    [[nodiscard]] static bool GridFits(int64_t width, int64_t height);
    // Parses one picture into the mark and vector arrays.
    [[nodiscard]] Status DecodeAndDump(const uint8_t* data, uint32_t size);

    const H263AnalysisState& Analysis() const { return m_state; }
    // The marks of the picture parsed last, to cut `picture` by; usable only
    // when MarksUsable says so.
    [[nodiscard]] PacketizerInput PictureMarks(std::span<const uint8_t> picture) const;

private:
    void ClearPicture();
    // Marks the picture as failed, for the reason given.
    void Fail(H263PictureFault fault);

    H263AnalysisState m_state;
    std::unique_ptr<DefaultMemoryAllocator> m_allocator;
    bool m_initialised = false;
    SimpleEncoderParams m_params;
};

}  // namespace UMC

// Null when the wrapper cannot be created.
[[nodiscard]] UMC::SimpleVideoEncoder* CreateSimpleVideoEncoder();
