#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "h263/H263CompressorError.h"
#include "h263/H263PictureFault.h"
#include "h263/PayloadPacket.h"

namespace UMC {
class MediaData;
class SimpleEncoderParams;
class SimpleVideoEncoder;
}  // namespace UMC
class QVXMediaData;
class QVXVideoFile;
struct NullYuvReader;
struct RtpPacketBuilder;
struct VideoParams;

// Stores an H.263 track in a proprietary video file: each coded picture is
// parsed for its macroblock starts, cut into RTP payloads of at most 1480
// bytes (RFC 2190, or RFC 2429 for the H.263-1998 codec), given a 12-byte RTP
// header (payload type 34, marker on a frame's last packet, one sequence
// across the whole track) and handed to the file packet by packet. It keeps
// the shape of a command-line encoder: Init checks an argument vector and
// throws an H263CompressorError with a code, the frame operations return
// framework status codes.
class H263Compressor {
public:
    static constexpr uint32_t kPacketSize = 1480;  // payload header and data
    static constexpr uint16_t kPayloadType = 34;

    H263Compressor();
    H263Compressor(const H263Compressor&) = delete;
    H263Compressor& operator=(const H263Compressor&) = delete;
    virtual ~H263Compressor();

    // argv[1] names the container ("3gp"), argv[2] the parameter file.
    // Returns 0 or throws an H263CompressorError with the code of what failed
    // (messages on stderr).
    virtual int Init(int argc, const char* const* argv, VideoParams* params);
    virtual int Close();
    // One coded picture (one 3GP sample) at tsUnits of timescale: 0 or -882.
    [[nodiscard]] virtual int ProcessFrame(const uint8_t* data, int size, double seconds, int tsUnits,
                                           unsigned int timescale);

    UMC::SimpleEncoderParams* GetEncoderParams() { return m_params.get(); }
    void SetOutputFile(QVXVideoFile* file) { m_videoFile = file; }
    [[nodiscard]] int StorePackets(const PayloadPacket* list, int count, double seconds, int tsUnits,
                                   unsigned int timescale);
    static void FreePacketList(std::vector<PayloadPacket>& list);

    // The frame's 90 kHz RTP time stamp: tsUnits * 90000 / timescale rounded
    // half up, its low 32 bits. False for a timescale of 0.
    [[nodiscard]] static bool FrameTimestamp(int tsUnits, unsigned int timescale, uint32_t& timestamp);

    // Why the picture of the last ProcessFrame could not be analysed;
    // H263_FAULT_NONE when it was, or when it failed for another reason.
    [[nodiscard]] UMC::H263PictureFault PictureFault() const;

    int framesProcessed() const { return m_framesProcessed; }
    int initCode() const { return m_initCode; }
    int status() const { return m_status; }

protected:
    virtual UMC::SimpleVideoEncoder* CreateEncoder();

private:
    [[noreturn]] void FailInit(int code);
    [[nodiscard]] int Packetize(std::vector<PayloadPacket>& list);
    [[nodiscard]] int HandOver(double seconds, int tsUnits, unsigned int timescale);

    std::unique_ptr<UMC::SimpleVideoEncoder> m_encoder;
    int m_rows = 0;
    int m_columns = 0;
    std::unique_ptr<UMC::SimpleEncoderParams> m_params;
    std::unique_ptr<UMC::MediaData> m_input;
    std::unique_ptr<UMC::MediaData> m_output;
    std::unique_ptr<QVXMediaData> m_packet;
    std::unique_ptr<NullYuvReader> m_source;
    int m_framesProcessed = 0;
    int m_initCode = 0;
    int m_width = 0;
    int m_height = 0;
    int m_status = 0;
    std::unique_ptr<RtpPacketBuilder> m_builder;
    QVXVideoFile* m_videoFile = nullptr;  // not owned
    uint32_t m_packetMode = 0;            // VIDEO_CODEC_H263_1998 selects RFC 2429
    std::vector<PayloadPacket> m_list;
};

// Reads the encoder's parameter file (there is none to read): 0, or 1 with
// a message on stderr.
[[nodiscard]] int ReadEncoderParFile(const char* name, UMC::SimpleEncoderParams* params);
