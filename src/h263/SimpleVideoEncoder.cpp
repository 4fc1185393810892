#include "h263/SimpleVideoEncoder.h"

#include <algorithm>
#include <new>

#include "h263/H263Decoder.h"
#include "h263/H263Dumper.h"

namespace UMC {

namespace {

// The fault a parser result stands for; a refused header is the picture's
// or a GOB's by the stage that refused it.
H263PictureFault FaultOf(int rc, H263PictureFault headerFault)
{
    switch (rc) {
    case kH263NoMemory:
        return H263_FAULT_NO_MEMORY;
    case kH263BadMacroblock:
        return H263_FAULT_MACROBLOCK;
    default:
        return headerFault;
    }
}

}  // namespace

SimpleVideoEncoder::SimpleVideoEncoder() : m_allocator(new (std::nothrow) DefaultMemoryAllocator)
{
    m_pMemoryAllocator = m_allocator.get();
}

SimpleVideoEncoder::~SimpleVideoEncoder() { Close(); }

Status SimpleVideoEncoder::Init(BaseCodecParams* params)
{
    auto* own = dynamic_cast<SimpleEncoderParams*>(params);
    if (own == nullptr)
        return UMC_ERR_NULL_PTR;
    if (m_initialised)
        Close();
    CopySimpleEncoderParams(m_params, *own);
    const Status status = SetFrameSize(m_params.m_width, m_params.m_height);
    if (status != UMC_OK)
        return status;
    m_initialised = true;
    return UMC_OK;
}

Status SimpleVideoEncoder::SetFrameSize(int32_t width, int32_t height)
{
    // A grid of 0 macroblocks would store every frame as its picture header
    // alone; one beyond the arrays cannot be recorded.
    if (width <= 0 || height <= 0 || !GridFits(width, height))
        return UMC_ERR_FAILED;
    const int32_t columns = (width + 15) / 16;
    const int32_t rows = (height + 15) / 16;
    m_state.width = width;
    m_state.height = height;
    m_state.columns = columns;
    m_state.rows = rows;
    m_state.count = columns * rows;
    m_state.errorState = 0;
    m_state.fault = H263_FAULT_NONE;
    return UMC_OK;
}

bool SimpleVideoEncoder::GridFits(int64_t width, int64_t height)
{
    const int64_t columns = (std::max<int64_t>(width, 0) + 15) / 16;
    const int64_t rows = (std::max<int64_t>(height, 0) + 15) / 16;
    return columns * rows <= H263AnalysisState::kMaxMacroblocks;
}

Status SimpleVideoEncoder::GetFrame(MediaData* in, MediaData* out)
{
    if (!m_initialised)
        return UMC_ERR_NOT_INITIALIZED;
    if (in == nullptr || out == nullptr)
        return UMC_ERR_NULL_PTR;
    if (in->GetDataSize() > UINT32_MAX) {
        ClearPicture();
        Fail(H263_FAULT_TOO_LARGE);
    } else {
        (void)DecodeAndDump(in->GetDataPointer(), static_cast<uint32_t>(in->GetDataSize()));
    }
    // Once a picture has failed, every later one fails until the next Init.
    if (m_state.errorState != 0)
        return UMC_ERR_INVALID_STREAM;
    double start = 0.0, end = 0.0;
    (void)in->GetTime(start, end);
    const size_t size = in->GetDataSize();
    (void)out->SetBufferPointer(in->GetDataPointer(), size);
    (void)out->SetDataSize(size);
    (void)out->SetTime(start, 0.0);
    (void)in->SetDataSize(0);
    return UMC_OK;
}

void SimpleVideoEncoder::ClearPicture()
{
    m_state.markCount = 0;
    m_state.vectorCount = 0;
    m_state.pictureColumns = 0;
    m_state.pictureRows = 0;
    m_state.rowsPerGob = 0;
    m_state.fault = H263_FAULT_NONE;
}

void SimpleVideoEncoder::Fail(H263PictureFault fault)
{
    m_state.errorState = 3;
    m_state.fault = fault;
}

Status SimpleVideoEncoder::DecodeAndDump(const uint8_t* data, uint32_t size)
{
    // Marks of an earlier picture must never pass for this one's.
    ClearPicture();
    std::unique_ptr<H263DecoderState> state(new (std::nothrow) H263DecoderState());
    if (!state) {
        Fail(H263_FAULT_NO_MEMORY);
        return UMC_ERR_ALLOC;
    }
    h263SetData(*state, data, size);
    if (!h263SeekPictureStartCode(*state)) {
        Fail(H263_FAULT_NO_START_CODE);
        return UMC_OK;
    }
    int rc = h263ParsePictureHeader(*state);
    if (rc != kH263Ok) {
        Fail(FaultOf(rc, H263_FAULT_HEADER));
        return rc;
    }
    if (uint64_t(state->mbColumns) * state->mbRows > H263AnalysisState::kMaxMacroblocks) {
        Fail(H263_FAULT_TOO_LARGE);
        return kH263BadHeader;
    }
    rc = h263InitDecoder(*state, 0, 0);
    if (rc != kH263Ok) {
        Fail(FaultOf(rc, H263_FAULT_HEADER));
        return rc;
    }
    H263Dumper dumper(m_state.marks, m_state.vectors);
    dumper.Reset();
    rc = h263DecodePicture(*state, dumper);
    if (rc != kH263Ok)
        Fail(FaultOf(rc, H263_FAULT_GOB_HEADER));
    (void)h263CloseDecoder(*state);
    if (!dumper.overflowed()) {
        m_state.markCount = dumper.markCount();
        m_state.vectorCount = dumper.vectorCount();
    }
    m_state.pictureColumns = state->mbColumns;
    m_state.pictureRows = state->mbRows;
    m_state.rowsPerGob = state->rowsPerGob;
    return rc;
}

PacketizerInput SimpleVideoEncoder::PictureMarks(std::span<const uint8_t> picture) const
{
    PacketizerInput in;
    in.picture = picture;
    in.rows = m_state.pictureRows;
    in.columns = m_state.pictureColumns;
    in.rowsPerGob = m_state.rowsPerGob;
    in.marks = std::span<const uint32_t>(m_state.marks, m_state.markCount);
    in.vectors = std::span<const uint32_t>(m_state.vectors, m_state.vectorCount);
    in.end = m_state.markCount != 0 ? m_state.marks[m_state.markCount - 1] : 0;
    return in;
}

Status SimpleVideoEncoder::GetInfo(BaseCodecParams* params)
{
    if (!m_initialised)
        return UMC_ERR_NOT_INITIALIZED;
    auto* own = dynamic_cast<SimpleEncoderParams*>(params);
    if (own == nullptr)
        return UMC_ERR_NULL_PTR;
    CopySimpleEncoderParams(*own, m_params);
    return UMC_OK;
}

Status SimpleVideoEncoder::Close()
{
    if (!m_initialised)
        return UMC_ERR_NOT_INITIALIZED;
    m_initialised = false;
    return UMC_OK;
}

Status SimpleVideoEncoder::Reset() { return UMC_ERR_NOT_IMPLEMENTED; }

Status SimpleVideoEncoder::SetParams(BaseCodecParams*) { return UMC_ERR_NOT_IMPLEMENTED; }

}  // namespace UMC

UMC::SimpleVideoEncoder* CreateSimpleVideoEncoder() { return new (std::nothrow) UMC::SimpleVideoEncoder; }
