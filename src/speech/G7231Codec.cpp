#include <array>
#include <cstring>

#include "core/Log.h"
#include "speech/AvCodecLibrary.h"
#include "speech/OtherCodecs.h"

namespace {

constexpr int kSamplesPerFrame = 240;
constexpr uint32_t kEncodableRate = 6300;
// Coded bytes by the frame type in the two low bits of the first byte:
// 6.3 kbit/s, 5.3 kbit/s, SID, untransmitted.
constexpr std::array<int32_t, 4> kFrameBytes = {24, 20, 4, 1};

class G7231Codec final : public SpeechCodec {
public:
    ~G7231Codec() override { Release(); }

    bool Init(const UscOption& option) override
    {
        Release();
        const bool encode = option.direction == UscDirection::kEncode;
        if (encode && option.bitRate != kEncodableRate) {
            // Labelling 6.3 kbit/s frames as 5.3 would corrupt the file:
            // readers cut 5.3 kbit/s payloads every 20 bytes.
            QVX_ERR("G.723.1 cannot be encoded at %u bit/s; only %u bit/s can be written", option.bitRate,
                    kEncodableRate);
            return false;
        }
        m_av = &AvCodecLibrary::Get();
        m_av->av_log_set_level(AV_LOG_ERROR);
        const AVCodec* codec =
            encode ? m_av->avcodec_find_encoder(AV_CODEC_ID_G723_1) : m_av->avcodec_find_decoder(AV_CODEC_ID_G723_1);
        if (!codec)
            return false;
        m_context = m_av->avcodec_alloc_context3(codec);
        m_frame = m_av->av_frame_alloc();
        m_packet = m_av->av_packet_alloc();
        if (!m_context || !m_frame || !m_packet)
            return false;
        m_context->sample_rate = 8000;
        m_context->sample_fmt = AV_SAMPLE_FMT_S16;
        m_av->av_channel_layout_default(&m_context->ch_layout, 1);
        if (encode)
            m_context->bit_rate = kEncodableRate;
        return m_av->avcodec_open2(m_context, codec, nullptr) == 0;
    }

    int32_t Encode(const UscPcmStream& in, UscBitstream& out) override
    {
        if (!m_context || in.nbytes < 2 * kSamplesPerFrame || out.capacity < 24)
            return -1;
        m_av->av_frame_unref(m_frame);
        m_frame->nb_samples = kSamplesPerFrame;
        m_frame->format = AV_SAMPLE_FMT_S16;
        m_frame->sample_rate = 8000;
        if (m_av->av_channel_layout_copy(&m_frame->ch_layout, &m_context->ch_layout) < 0 ||
            m_av->av_frame_get_buffer(m_frame, 0) < 0)
            return -1;
        PcmBytesToSamples(in.buffer, reinterpret_cast<int16_t*>(m_frame->data[0]), kSamplesPerFrame);
        if (m_av->avcodec_send_frame(m_context, m_frame) < 0 || m_av->avcodec_receive_packet(m_context, m_packet) < 0)
            return -1;
        const bool fits = m_packet->size > 0 && static_cast<uint32_t>(m_packet->size) <= out.capacity;
        if (fits)
            std::memcpy(out.buffer, m_packet->data, static_cast<size_t>(m_packet->size));
        out.nbytes = fits ? m_packet->size : 0;
        out.frametype = fits ? out.buffer[0] & 3 : 0;
        out.bitrate = kEncodableRate;
        m_av->av_packet_unref(m_packet);
        return fits ? 2 * kSamplesPerFrame : -1;
    }

    int32_t Decode(const UscBitstream& in, UscPcmStream& out) override
    {
        if (!m_context || in.nbytes < 1 || out.capacity < 2 * kSamplesPerFrame)
            return -1;
        const int32_t length = kFrameBytes[in.buffer[0] & 3];
        if (in.nbytes < length)
            return -1;
        // The decoder may read past the frame: it gets a padded copy.
        std::array<uint8_t, 24 + AV_INPUT_BUFFER_PADDING_SIZE> padded{};
        std::memcpy(padded.data(), in.buffer, static_cast<size_t>(length));
        m_packet->data = padded.data();
        m_packet->size = length;
        const int sent = m_av->avcodec_send_packet(m_context, m_packet);
        m_packet->data = nullptr;
        m_packet->size = 0;
        if (sent < 0 || m_av->avcodec_receive_frame(m_context, m_frame) < 0)
            return -1;
        // Mono: planar and packed 16-bit samples lie alike.
        const bool whole = m_frame->nb_samples == kSamplesPerFrame &&
                           (m_frame->format == AV_SAMPLE_FMT_S16 || m_frame->format == AV_SAMPLE_FMT_S16P);
        if (whole)
            SamplesToPcmBytes(reinterpret_cast<const int16_t*>(m_frame->data[0]), out.buffer, kSamplesPerFrame);
        m_av->av_frame_unref(m_frame);
        if (!whole)
            return -1;
        out.nbytes = 2 * kSamplesPerFrame;
        return length;
    }

private:
    void Release()
    {
        if (!m_av)
            return;
        m_av->avcodec_free_context(&m_context);
        m_av->av_frame_free(&m_frame);
        m_av->av_packet_free(&m_packet);
    }

    const AvCodecLibrary* m_av = nullptr;
    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
};

}  // namespace

std::unique_ptr<SpeechCodec> CreateG7231Codec() { return std::make_unique<G7231Codec>(); }
