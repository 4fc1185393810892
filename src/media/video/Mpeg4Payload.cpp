#include "media/video/Mpeg4Payload.h"

#include <algorithm>

#include "media/video/RtpHeaderTemplate.h"

const uint8_t* FindStartCode(const uint8_t* data, uint32_t size, uint8_t code, const uint8_t** after)
{
    if (size <= 5)
        return nullptr;
    for (uint32_t p = 0; p <= size - 6; ++p) {
        if (data[p] == 0 && data[p + 1] == 0 && data[p + 2] == 1 && data[p + 3] == code) {
            if (after)
                *after = data + p + 4;
            return data + p;
        }
    }
    return nullptr;
}

bool Mpeg4IsIFrame(const uint8_t* data, uint32_t size)
{
    const uint8_t* after = nullptr;
    if (!FindStartCode(data, size, kMpeg4VopCode, &after))
        return false;
    return *after < 64;  // vop_coding_type in the top two bits
}

std::span<const uint8_t> FindMpeg4InBandDci(std::span<const uint8_t> sample)
{
    const uint32_t size = static_cast<uint32_t>(sample.size());
    const uint8_t* vos = FindStartCode(sample.data(), size, kMpeg4VisualObjectSequenceCode);
    if (!vos)
        return {};
    const uint32_t vosOffset = static_cast<uint32_t>(vos - sample.data());
    const uint8_t* vop = FindStartCode(vos, size - vosOffset, kMpeg4VopCode);
    if (!vop)
        return {};
    return {vos, static_cast<size_t>(vop - vos)};
}

std::vector<RtpPayloadChunk> PacketiseMpeg4Sample(std::span<const uint8_t> prefix, std::span<const uint8_t> sample)
{
    std::vector<RtpPayloadChunk> chunks;
    const size_t total = prefix.size() + sample.size();
    size_t done = 0;
    while (done < total) {
        RtpPayloadChunk chunk;
        const size_t size = std::min<size_t>(kMaxRtpPayload, total - done);
        chunk.bytes.reserve(size);
        // The part of [done, done + size) that lies in the prefix, then the
        // part that lies in the sample.
        const size_t end = done + size;
        if (done < prefix.size())
            chunk.bytes.insert(chunk.bytes.end(), prefix.begin() + done, prefix.begin() + std::min(end, prefix.size()));
        if (end > prefix.size()) {
            const size_t from = std::max(done, prefix.size()) - prefix.size();
            chunk.bytes.insert(chunk.bytes.end(), sample.begin() + from, sample.begin() + (end - prefix.size()));
        }
        done = end;
        chunk.marker = done == total;
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}
