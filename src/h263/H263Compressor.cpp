#include "h263/H263Compressor.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <span>
#include <strings.h>

#include "framework/MediaData.h"
#include "framework/QVXMediaData.h"
#include "h263/NullYuvReader.h"
#include "h263/PacketizerInput.h"
#include "h263/Rfc2190Packetizer.h"
#include "h263/Rfc2429Packetizer.h"
#include "h263/RtpPacketBuilder.h"
#include "h263/SimpleEncoderParams.h"
#include "h263/SimpleVideoEncoder.h"
#include "h263/WholePicturePacket.h"
#include "media/MediaFormats.h"
#include "media/video/QVXVideoFile.h"
#include "media/video/VideoParams.h"

namespace {

constexpr int kFrameFailed = UMC::UMC_ERR_INVALID_STREAM;

}  // namespace

int ReadEncoderParFile(const char* name, UMC::SimpleEncoderParams* params)
{
    if (name == nullptr || params == nullptr) {
        std::fprintf(stderr, "Error: null pointers!\n");
        return 1;
    }
    if (params->ReadParamFile(name) != UMC::UMC_OK) {
        std::fprintf(stderr, "Error: failed reading parfile!\n");
        return 1;
    }
    return 0;
}

H263Compressor::H263Compressor() = default;

H263Compressor::~H263Compressor() { Close(); }

UMC::SimpleVideoEncoder* H263Compressor::CreateEncoder() { return CreateSimpleVideoEncoder(); }

void H263Compressor::FailInit(int code)
{
    m_initCode = code;
    throw H263CompressorError(code);
}

int H263Compressor::Init(int argc, const char* const* argv, VideoParams* params)
{
    if (argc != 4 || argv == nullptr) {
        std::printf("Usage: videoencoder [m2|m4|h264|3gp] InputParFile OutputEncodedFile \n");
        FailInit(1);
    }
    m_packetMode = params != nullptr ? params->codecId : 0;
    if (argv[1] == nullptr || strcasecmp(argv[1], "3gp") != 0) {
        std::fprintf(stderr, "Error: unknown encoder type: %s \n", argv[1] != nullptr ? argv[1] : "");
        FailInit(2);
    }

    // A wrapper that could not be made fails like the other objects Init
    // allocates, rather than being used.
    m_encoder.reset(CreateEncoder());
    m_params.reset(new (std::nothrow) UMC::SimpleEncoderParams);
    if (!m_encoder || !m_params) {
        std::fprintf(stderr, "Error: Can't allocate Media Data objects \n");
        FailInit(7);
    }
    if (ReadEncoderParFile(argv[2], m_params.get()) != 0) {
        std::fprintf(stderr, "Error: Can't read par file %s \n", argv[2] != nullptr ? argv[2] : "");
        FailInit(3);
    }

    if (params != nullptr)
        (void)m_params->SetFrameInfo(*params);
    m_width = m_params->info.width;
    m_height = m_params->info.height;
    // The encoder refuses a picture size of 0 and a grid beyond its arrays.
    if (m_encoder->Init(m_params.get()) != UMC::UMC_OK) {
        std::fprintf(stderr, "Error: Video encoder initialization failed\n");
        FailInit(6);
    }

    m_input.reset(new (std::nothrow) UMC::MediaData);
    m_output.reset(new (std::nothrow) UMC::MediaData);
    m_packet.reset(new (std::nothrow) QVXMediaData);
    m_source.reset(new (std::nothrow) NullYuvReader);
    if (!m_input || !m_output || !m_packet || !m_source) {
        std::fprintf(stderr, "Error: Can't allocate Media Data objects \n");
        FailInit(7);
    }
    if (m_source->Init(nullptr, m_width, m_height) != 0) {
        std::fprintf(stderr, "Error: Can't initalize yuv data reader\n");
        FailInit(8);
    }

    m_rows = m_encoder->Analysis().rows;
    m_columns = m_encoder->Analysis().columns;
    m_builder.reset(new (std::nothrow) RtpPacketBuilder);
    if (!m_builder)
        throw H263CompressorError(100);
    m_builder->payloadType = kPayloadType;
    return 0;
}

int H263Compressor::Close()
{
    m_builder.reset();
    m_input.reset();
    m_output.reset();
    m_packet.reset();
    if (m_source)
        m_source->Close();
    m_source.reset();
    m_params.reset();
    m_encoder.reset();
    return 0;
}

UMC::H263PictureFault H263Compressor::PictureFault() const
{
    return m_encoder ? m_encoder->Analysis().fault : UMC::H263_FAULT_NONE;
}

int H263Compressor::ProcessFrame(const uint8_t* data, int size, double seconds, int tsUnits, unsigned int timescale)
{
    if (!m_builder || !m_encoder || !m_input || !m_output || !m_source)
        return kFrameFailed;
    if (m_source->ReadNextFrame(data, size) != 0) {
        std::fprintf(stderr, "Error: Can't read next %d source frame!\n", m_framesProcessed);
        return kFrameFailed;
    }
    if (size < 0 || (data == nullptr && size != 0))
        return kFrameFailed;
    // The carriers only read through these pointers.
    auto* bytes = const_cast<uint8_t*>(data);
    (void)m_input->SetBufferPointer(bytes, static_cast<size_t>(size));
    (void)m_input->SetDataSize(static_cast<size_t>(size));
    (void)m_input->SetTime(seconds, 0.0);
    m_status = m_encoder->GetFrame(m_input.get(), m_output.get());
    if (m_status != UMC::UMC_OK)
        return kFrameFailed;

    const int count = Packetize(m_list);
    if (count < 0)
        return kFrameFailed;
    const int result = StorePackets(m_list.data(), count, seconds, tsUnits, timescale);
    FreePacketList(m_list);
    ++m_framesProcessed;
    return result;
}

// Cuts the picture by the marks the parser left for it. A picture whose
// marks do not describe it whole (B, EI and EP pictures record only their
// end; a picture can stop short) cannot be cut, so it goes as one packet
// when it fits and fails otherwise.
int H263Compressor::Packetize(std::vector<PayloadPacket>& list)
{
    const std::span<const uint8_t> picture(m_output->GetDataPointer(), m_output->GetDataSize());
    const bool rfc2429 = m_packetMode == VIDEO_CODEC_H263_1998;
    const PacketizerInput in = m_encoder->PictureMarks(picture);
    if (!MarksUsable(in))
        return PacketizeWholePicture(picture, rfc2429, kPacketSize, list);
    if (rfc2429)
        return PacketizeRfc2429(in, kPacketSize, list);
    return PacketizeRfc2190(in, m_encoder->Analysis().quantiser, kPacketSize, list);
}

bool H263Compressor::FrameTimestamp(int tsUnits, unsigned int timescale, uint32_t& timestamp)
{
    if (timescale == 0)
        return false;
    const double ticks = std::floor(double(tsUnits) * kVideoClockRate / double(timescale) + 0.5);
    timestamp = static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(ticks)));
    return true;
}

int H263Compressor::StorePackets(const PayloadPacket* list, int count, double seconds, int tsUnits,
                                 unsigned int timescale)
{
    uint32_t timestamp = 0;
    if (!FrameTimestamp(tsUnits, timescale, timestamp))
        return kFrameFailed;
    if (count < 1)
        return 0;
    if (list == nullptr || !m_builder || !m_packet)
        return kFrameFailed;
    for (int i = 0; i < count; ++i) {
        const PayloadPacket& p = list[i];
        // The packet buffer holds one packet of at most 1480 bytes after
        // its RTP header.
        if (p.headerLength > sizeof p.header || p.payloadLength > kPacketSize ||
            p.headerLength + p.payloadLength > kPacketSize || (p.payload == nullptr && p.payloadLength != 0))
            return kFrameFailed;
        RtpPacketBuilder& b = *m_builder;
        b.length = 0;
        b.BuildHeader(timestamp);
        std::memcpy(b.data + RtpPacketBuilder::kHeaderSize, p.header, p.headerLength);
        if (p.payloadLength != 0)
            std::memcpy(b.data + RtpPacketBuilder::kHeaderSize + p.headerLength, p.payload, p.payloadLength);
        b.length = RtpPacketBuilder::kHeaderSize + p.headerLength + p.payloadLength;
        if (i == count - 1)
            b.data[1] |= 0x80;  // marker: the frame's last packet

        if (HandOver(seconds, tsUnits, timescale) != 0)
            return kFrameFailed;
    }
    return 0;
}

// Gives the packet now in the builder, with its frame's time, to the file.
int H263Compressor::HandOver(double seconds, int tsUnits, unsigned int timescale)
{
    (void)m_packet->SetBufferPointer(m_builder->data, m_builder->length);
    m_status = m_packet->SetDataSize(m_builder->length);
    if (m_status != UMC::UMC_OK)
        return kFrameFailed;
    m_status = m_packet->SetTime(seconds, 0.0);
    if (m_status != UMC::UMC_OK) {
        std::fprintf(stderr, "Error: Can't set frame time!\n");
        return kFrameFailed;
    }
    m_status = m_packet->SetFrameTimeTs(static_cast<uint32_t>(tsUnits));
    if (m_status != UMC::UMC_OK) {
        std::fprintf(stderr, "Error: Can't set frame time in ts units!\n");
        return kFrameFailed;
    }
    m_status = m_packet->SetTimescale(timescale);
    if (m_status != UMC::UMC_OK) {
        std::fprintf(stderr, "Error: Can't set video timescale!\n");
        return kFrameFailed;
    }
    if (m_videoFile == nullptr || !m_videoFile->PutVideoFrame(m_packet.get())) {
        std::fprintf(stderr, "Error: Failed to process video chunk!\n");
        return kFrameFailed;
    }
    return 0;
}

void H263Compressor::FreePacketList(std::vector<PayloadPacket>& list) { list.clear(); }
