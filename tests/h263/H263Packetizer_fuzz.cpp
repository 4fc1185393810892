// libFuzzer target for the H.263 analysis and both packetisers, built with
// -DQVX_FUZZ=ON (see tests/CMakeLists.txt). One input is one 3GP sample:
//   scripts/fuzz 60 H263Packetizer_fuzz
// (seeded with the pictures of tests/data/h263).
// Whatever the parser makes of the bytes, every packet must fit 1480 bytes
// and the packets must give back a prefix of the sample.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Log.h"
#include "framework/MediaData.h"
#include "h263/PacketizerInput.h"
#include "h263/Rfc2190Packetizer.h"
#include "h263/Rfc2429Packetizer.h"
#include "h263/SimpleVideoEncoder.h"
#include "h263/WholePicturePacket.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void CheckList(const std::vector<PayloadPacket>& list, const uint8_t* data, size_t size, bool rfc2429)
{
    std::vector<uint8_t> back;
    for (const PayloadPacket& p : list) {
        Check(p.headerLength + p.payloadLength <= 1480);
        Check(p.payload >= data && p.payload + p.payloadLength <= data + size);
        size_t skip = 0;
        if (rfc2429) {
            if (p.header[0] & 0x04)
                back.insert(back.end(), {0, 0});
        } else if ((p.header[0] >> 3) & 7) {
            skip = 1;
        }
        Check(p.payloadLength >= skip);
        back.insert(back.end(), p.payload + skip, p.payload + p.payloadLength);
    }
    // An empty list gives back nothing, and memcmp must not see its null data.
    Check(back.size() <= size && (back.empty() || std::memcmp(back.data(), data, back.size()) == 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    g_logLevel = 1;
    static UMC::SimpleVideoEncoder encoder;
    UMC::SimpleEncoderParams params;
    params.m_width = 176;
    params.m_height = 144;
    if (encoder.Init(&params) != UMC::UMC_OK)
        std::abort();
    std::vector<uint8_t> sample(data, data + size);
    UMC::MediaData in, out;
    (void)in.SetBufferPointer(sample.data(), sample.size());
    (void)in.SetDataSize(sample.size());
    if (encoder.GetFrame(&in, &out) != UMC::UMC_OK)
        return 0;
    const std::span<const uint8_t> picture(out.GetDataPointer(), out.GetDataSize());
    const PacketizerInput marks = encoder.PictureMarks(picture);
    for (bool rfc2429 : {false, true}) {
        std::vector<PayloadPacket> list;
        int count = 0;
        if (!MarksUsable(marks))
            count = PacketizeWholePicture(picture, rfc2429, 1480, list);
        else if (rfc2429)
            count = PacketizeRfc2429(marks, 1480, list);
        else
            count = PacketizeRfc2190(marks, 0, 1480, list);
        Check(count == kPacketizeFailed ? list.empty() : count == static_cast<int>(list.size()));
        CheckList(list, sample.data(), sample.size(), rfc2429);
    }
    return 0;
}
