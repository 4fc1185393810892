#include "media/video/H264Packetiser.h"

#include <algorithm>

#include "core/SimpleException.h"
#include "media/video/H264NalUnits.h"
#include "media/video/RtpHeaderTemplate.h"

namespace {

constexpr uint32_t kFuHeaderSize = 2;
constexpr uint32_t kFuDataSize = kMaxRtpPayload - kFuHeaderSize;

std::vector<std::span<const uint8_t>> SplitNalUnits(std::span<const uint8_t> sample, uint32_t lengthSize)
{
    RequireNalLengthSize(lengthSize);
    std::vector<std::span<const uint8_t>> units;
    size_t pos = 0;
    while (pos < sample.size()) {
        if (sample.size() - pos < lengthSize)
            QVX_THROW("NAL unit length field at offset %zu runs past the end of the %zu-byte sample", pos,
                      sample.size());
        const uint32_t length = LoadNalLength(sample.data() + pos, lengthSize);
        pos += lengthSize;
        if (length > sample.size() - pos)
            QVX_THROW("NAL unit of %u bytes at offset %zu runs past the end of the %zu-byte sample", length, pos,
                      sample.size());
        if (length > 0)
            units.push_back(sample.subspan(pos, length));
        pos += length;
    }
    return units;
}

bool IsStartCode(std::span<const uint8_t> dci, size_t p)
{
    return p + 4 <= dci.size() && dci[p] == 0 && dci[p + 1] == 0 && dci[p + 2] == 0 && dci[p + 3] == 1;
}

bool IsZeroRun(std::span<const uint8_t> dci, size_t p)
{
    return p + 4 <= dci.size() && dci[p] == 0 && dci[p + 1] == 0 && dci[p + 2] == 0 && dci[p + 3] == 0;
}

void AppendFragments(std::span<const uint8_t> unit, std::vector<RtpPayloadChunk>& packets)
{
    const uint8_t header = unit[0];
    const uint8_t indicator = static_cast<uint8_t>((header & 0x60) | 28);
    std::span<const uint8_t> data = unit.subspan(1);
    bool first = true;
    while (!data.empty()) {
        const size_t take = std::min<size_t>(kFuDataSize, data.size());
        const bool last = take == data.size();
        RtpPayloadChunk chunk;
        chunk.bytes.reserve(kFuHeaderSize + take);
        chunk.bytes.push_back(indicator);                                                         // FU indicator
        chunk.bytes.push_back(static_cast<uint8_t>(NalType(header) | (first ? 0x80 : 0) | (last ? 0x40 : 0)));  // FU header
        chunk.bytes.insert(chunk.bytes.end(), data.begin(), data.begin() + take);
        packets.push_back(std::move(chunk));
        data = data.subspan(take);
        first = false;
    }
}

void AppendUnit(std::span<const uint8_t> unit, std::vector<RtpPayloadChunk>& packets)
{
    if (unit.size() <= kMaxRtpPayload)
        packets.push_back({std::vector<uint8_t>(unit.begin(), unit.end()), false});
    else
        AppendFragments(unit, packets);
}

}  // namespace

std::vector<std::span<const uint8_t>> SplitH264ParameterSets(std::span<const uint8_t> dci)
{
    std::vector<size_t> starts;
    for (size_t p = 0; p + 4 <= dci.size(); ++p)
        if (IsStartCode(dci, p))
            starts.push_back(p);
    std::vector<std::span<const uint8_t>> sets;
    for (size_t i = 0; i < starts.size(); ++i) {
        const size_t begin = starts[i] + 4;
        size_t end = i + 1 < starts.size() ? starts[i + 1] : dci.size();
        if (i + 1 == starts.size())
            for (size_t p = begin; p < end; ++p)
                if (IsZeroRun(dci, p)) {
                    end = p;
                    break;
                }
        if (end > begin)
            sets.push_back(dci.subspan(begin, end - begin));
    }
    return sets;
}

H264PacketisedSample PacketiseH264Sample(std::span<const uint8_t> sample, uint32_t lengthSize,
                                         std::span<const uint8_t> dci)
{
    H264PacketisedSample result;
    bool seenSps = false;
    for (std::span<const uint8_t> unit : SplitNalUnits(sample, lengthSize)) {
        const uint8_t type = NalType(unit[0]);
        if (type == kNalTypeSps)
            seenSps = true;
        if (type == kNalTypeIdr && !result.isIFrame) {
            result.isIFrame = true;
            // A receiver that joins here needs the parameter sets first;
            // a sample that carries its own needs no second copy.
            if (!seenSps)
                for (std::span<const uint8_t> set : SplitH264ParameterSets(dci))
                    AppendUnit(set, result.packets);
        }
        AppendUnit(unit, result.packets);
    }
    if (!result.packets.empty())
        result.packets.back().marker = true;
    return result;
}
