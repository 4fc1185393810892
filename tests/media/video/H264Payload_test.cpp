#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "core/ByteOrder.h"
#include "core/SimpleException.h"
#include "media/RTPimmediateconstructor.h"
#include "media/RTPsampleconstructor.h"
#include "media/video/H263Payload.h"
#include "media/video/H264Depacketiser.h"
#include "media/video/H264NalUnits.h"
#include "media/video/H264Packetiser.h"
#include "media/video/Mpeg4Payload.h"
#include "media/video/VideoHintPacket.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Nal(uint8_t header, size_t size, uint8_t fill = 0x5A)
{
    Bytes nal(size, fill);
    nal[0] = header;
    for (size_t i = 1; i < size; ++i)
        nal[i] = uint8_t(fill + i);
    return nal;
}

Bytes FuA(uint8_t nalHeader, bool start, bool end, size_t dataSize)
{
    Bytes payload = {uint8_t((nalHeader & 0xE0) | 28), uint8_t((nalHeader & 0x1F) | (start ? 0x80 : 0) | (end ? 0x40 : 0))};
    for (size_t i = 0; i < dataSize; ++i)
        payload.push_back(uint8_t(i * 7));
    return payload;
}

Bytes StapA(const std::vector<Bytes>& units)
{
    Bytes payload = {0x78};
    for (const Bytes& unit : units) {
        payload.push_back(uint8_t(unit.size() >> 8));
        payload.push_back(uint8_t(unit.size()));
        payload.insert(payload.end(), unit.begin(), unit.end());
    }
    return payload;
}

uint32_t FieldAt(const Bytes& frame, uint32_t at, uint32_t lengthSize) { return LoadNalLength(frame.data() + at, lengthSize); }

// Rebuilds a stored payload from the hint packet built for it and the media
// sample, the way a streaming server follows the packet's constructors.
Bytes Rebuild(const PayloadLayout& layout, const Bytes& payload, const Bytes& frame, uint32_t copyOffset)
{
    constexpr uint32_t kSampleNumber = 7;
    CHintPacket packet;
    AddHintConstructors(packet, layout, payload, kSampleNumber, copyOffset);
    EXPECT_EQ(packet.entryCount, packet.constructors.size());
    Bytes rebuilt;
    for (const auto& constructor : packet.constructors) {
        if (auto* immediate = dynamic_cast<const RTPimmediateconstructor*>(constructor.get())) {
            EXPECT_LE(immediate->count, RTPimmediateconstructor::kMaxData);
            rebuilt.insert(rebuilt.end(), immediate->data, immediate->data + immediate->count);
        } else {
            auto* sample = dynamic_cast<const RTPsampleconstructor*>(constructor.get());
            EXPECT_NE(sample, nullptr);
            EXPECT_EQ(sample->samplenumber, kSampleNumber);
            EXPECT_EQ(sample->trackrefindex, 0);
            const auto begin = frame.begin() + sample->sampleoffset;
            rebuilt.insert(rebuilt.end(), begin, begin + sample->length);
        }
    }
    return rebuilt;
}

class H264DepacketiserByLength : public ::testing::TestWithParam<uint32_t> {};

TEST_P(H264DepacketiserByLength, SingleUnitsFragmentsAndParameterSets)
{
    const uint32_t L = GetParam();
    H264Depacketiser d;
    d.SetLengthSize(L);
    Bytes frame(4000, 0xEE);
    uint32_t at = 0;
    // Parameter sets add nothing: the sample entry carries them.
    EXPECT_EQ(d.Append(Nal(0x67, 10), frame, at, nullptr), 0u);
    EXPECT_EQ(d.Append(Nal(0x68, 4), frame, at, nullptr), 0u);

    const Bytes single = Nal(0x06, 20);
    EXPECT_EQ(d.Append(single, frame, at, nullptr), L + 20);
    EXPECT_EQ(FieldAt(frame, at, L), 20u);
    EXPECT_EQ(Bytes(frame.begin() + at + L, frame.begin() + at + L + 20), single);
    at += L + 20;

    const uint32_t nalField = at;
    const uint32_t firstFragment = L == 1 ? 100 : 1400;
    const uint32_t middleFragment = L == 1 ? 102 : 1400;
    EXPECT_EQ(d.Append(FuA(0x65, true, false, firstFragment - 2), frame, at, nullptr), L + firstFragment - 1);
    EXPECT_EQ(FieldAt(frame, nalField, L), firstFragment - 1);
    EXPECT_EQ(frame[at + L], 0x65);  // the NAL header rebuilt from FU indicator and header
    at += L + firstFragment - 1;
    EXPECT_EQ(d.Append(FuA(0x65, false, false, middleFragment - 2), frame, at, nullptr), middleFragment - 2);
    EXPECT_EQ(FieldAt(frame, nalField, L), firstFragment - 1 + middleFragment - 2);
    at += middleFragment - 2;
    EXPECT_EQ(d.Append(FuA(0x65, false, true, 8), frame, at, nullptr), 8u);
    EXPECT_EQ(FieldAt(frame, nalField, L), firstFragment - 1 + middleFragment - 2 + 8);
}

INSTANTIATE_TEST_SUITE_P(LengthSizes, H264DepacketiserByLength, ::testing::Values(1u, 2u, 4u));

TEST(H264Depacketiser, FuAStartOf1400BytesWithFourByteFields)
{
    H264Depacketiser d;
    d.SetLengthSize(4);
    Bytes frame(4000);
    EXPECT_EQ(d.Append(FuA(0x65, true, false, 1398), frame, 0, nullptr), 1403u);
    EXPECT_EQ(LoadBe32(frame.data()), 1399u);
    EXPECT_EQ(d.Append(FuA(0x65, false, false, 1398), frame, 1403, nullptr), 1398u);
    EXPECT_EQ(LoadBe32(frame.data()), 2797u);
}

TEST(H264Depacketiser, RefusesLengthSizesOtherThanOneTwoAndFour)
{
    H264Depacketiser d;
    for (uint32_t L : {0u, 3u, 5u, 8u})
        EXPECT_THROW(d.SetLengthSize(L), SimpleException);
    EXPECT_EQ(d.LengthSize(), 4u);
}

TEST(H264Depacketiser, RefusesUnitsTooLongForTheirLengthField)
{
    H264Depacketiser d;
    d.SetLengthSize(1);
    Bytes frame(2000);
    EXPECT_THROW(d.Append(Nal(0x41, 256), frame, 0, nullptr), SimpleException);
    EXPECT_EQ(d.Append(FuA(0x41, true, false, 200), frame, 0, nullptr), 202u);
    EXPECT_THROW(d.Append(FuA(0x41, false, true, 100), frame, 202, nullptr), SimpleException);
}

TEST(H264Depacketiser, RefusesPayloadsShorterThanTheirHeader)
{
    H264Depacketiser d;
    Bytes frame(64);
    EXPECT_THROW(d.Append(Bytes{}, frame, 0, nullptr), SimpleException);
    EXPECT_THROW(d.Append(Bytes{0x7C}, frame, 0, nullptr), SimpleException);  // FU-A without its FU header
    EXPECT_EQ(d.Append(Bytes{0x7C, 0x05}, frame, 0, nullptr), 0u);             // a header-only middle fragment
}

TEST(H264Depacketiser, RefusesPacketsThatDoNotFitTheFrameBuffer)
{
    H264Depacketiser d;
    Bytes frame(23);
    EXPECT_THROW(d.Append(Nal(0x41, 20), frame, 0, nullptr), SimpleException);
    EXPECT_EQ(d.Append(Nal(0x41, 19), frame, 0, nullptr), 23u);
    EXPECT_THROW(d.Append(Nal(0x41, 1), frame, 24, nullptr), SimpleException);
}

// A recording with loss: the first packet of a frame is the continuation of a
// unit whose start fragment was in the previous frame. It must not reach back
// into the previous frame's buffer.
TEST(H264Depacketiser, FrameStartingWithFuAContinuationLeavesThePreviousFrameAlone)
{
    H264Depacketiser d;
    Bytes previous(3000, 0);
    ASSERT_EQ(d.Append(FuA(0x65, true, false, 100), previous, 0, nullptr), 4 + 101u);
    const Bytes before = previous;
    d.StartFrame();
    Bytes frame(3000, 0);
    EXPECT_EQ(d.Append(FuA(0x65, false, false, 50), frame, 0, nullptr), 50u);
    EXPECT_EQ(previous, before);
    // Nor does its unit's length field grow out of the frame it lives in.
    EXPECT_EQ(d.Append(FuA(0x65, false, true, 50), frame, 50, nullptr), 50u);
    EXPECT_EQ(previous, before);
}

TEST(H264Depacketiser, StapAWithTwoByteFieldsIsCopiedAsItStands)
{
    H264Depacketiser d;
    d.SetLengthSize(2);
    const Bytes stap = StapA({Nal(0x67, 6), Nal(0x65, 9)});
    Bytes frame(100);
    PayloadLayout layout;
    EXPECT_EQ(d.Append(stap, frame, 0, &layout), stap.size() - 1);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + stap.size() - 1), Bytes(stap.begin() + 1, stap.end()));
    EXPECT_EQ(Rebuild(layout, stap, frame, 0), stap);
}

TEST(H264Depacketiser, StapAWithFourByteFieldsGetsLengthFieldsAndDropsParameterSets)
{
    H264Depacketiser d;
    d.SetLengthSize(4);
    const Bytes sps = Nal(0x67, 20);
    const Bytes pps = Nal(0x68, 5);
    const Bytes sei = Nal(0x06, 3);
    const Bytes idr = Nal(0x65, 30);
    const Bytes stap = StapA({sps, pps, sei, idr});
    Bytes frame(200, 0xEE);
    PayloadLayout layout;
    const uint32_t at = 7;
    EXPECT_EQ(d.Append(stap, frame, at, &layout), 4 + 3 + 4 + 30u);
    EXPECT_EQ(LoadBe32(frame.data() + at), 3u);
    EXPECT_EQ(Bytes(frame.begin() + at + 4, frame.begin() + at + 7), sei);
    EXPECT_EQ(LoadBe32(frame.data() + at + 7), 30u);
    EXPECT_EQ(Bytes(frame.begin() + at + 11, frame.begin() + at + 41), idr);
    EXPECT_EQ(Rebuild(layout, stap, frame, at), stap);
    for (const PayloadPiece& piece : ConstructorPieces(layout))
        EXPECT_LE(piece.length, piece.immediate ? kMaxImmediateBytes : 30u);
}

TEST(H264Depacketiser, DamagedStapAIsRefused)
{
    H264Depacketiser d;
    d.SetLengthSize(4);
    Bytes frame(200);
    Bytes stap = StapA({Nal(0x65, 10)});
    stap[2] = 11;  // unit size one past the end
    EXPECT_THROW(d.Append(stap, frame, 0, nullptr), SimpleException);
    Bytes dangling = StapA({Nal(0x65, 10)});
    dangling.push_back(0x00);  // half a size field
    EXPECT_THROW(d.Append(dangling, frame, 0, nullptr), SimpleException);
}

// Every stored packet is rebuilt exactly from its immediate bytes and the media
// bytes it references, whatever its payload format, over generated packets.
TEST(PayloadLayout, HintRebuildPropertyOverGeneratedPackets)
{
    std::mt19937 random(20261213);
    auto pick = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(random); };
    auto randomBytes = [&](size_t n) {
        Bytes b(n);
        for (uint8_t& x : b)
            x = uint8_t(pick(0, 255));
        return b;
    };
    for (int round = 0; round < 300; ++round) {
        const uint32_t kind = pick(0, 3);
        const uint32_t L = std::array<uint32_t, 3>{1, 2, 4}[pick(0, 2)];
        H264Depacketiser d;
        d.SetLengthSize(L);
        Bytes frame(30000, 0xEE);
        uint32_t copyOffset = 0;
        for (int packet = 0; packet < 12; ++packet) {
            Bytes payload;
            switch (kind) {
            case 0: {  // RFC 2190, any mode and SBIT
                payload = randomBytes(pick(13, 300));
                break;
            }
            case 1:  // RFC 2429, P set or clear
                payload = randomBytes(pick(2, 300));
                break;
            case 2:  // MPEG-4
                payload = randomBytes(pick(0, 1400));
                break;
            default: {  // H.264: single units, fragments, aggregates
                const uint32_t shape = pick(0, 3);
                if (shape == 0) {
                    payload = randomBytes(pick(1, L == 1 ? 255 : 1400));
                    payload[0] = uint8_t(pick(1, 23));
                } else if (shape == 1) {
                    payload = FuA(uint8_t(pick(1, 23)), pick(0, 1), pick(0, 1), pick(0, L == 1 ? 10 : 1398));
                } else {
                    std::vector<Bytes> units;
                    for (uint32_t u = pick(1, 5); u > 0; --u) {
                        Bytes unit = randomBytes(pick(0, 40));
                        if (!unit.empty())
                            unit[0] = uint8_t(pick(1, 23));
                        units.push_back(unit);
                    }
                    payload = StapA(units);
                }
                if (IsParameterSet(payload[0]))
                    continue;
            }
            }
            PayloadOutput out(std::span<uint8_t>(frame).subspan(copyOffset));
            PayloadLayout layout;
            uint32_t n = 0;
            switch (kind) {
            case 0: n = DepacketiseRfc2190(payload, out, &layout); break;
            case 1: n = DepacketiseRfc2429(payload, out, &layout); break;
            case 2: n = StripPayloadHeader(payload, 0, out, &layout); break;
            default: n = d.Append(payload, frame, copyOffset, &layout); break;
            }
            ASSERT_EQ(Rebuild(layout, payload, frame, copyOffset), payload) << "kind " << kind << " L " << L;
            copyOffset += n;
        }
    }
}

// Whatever a damaged file holds, a packet is either depacketised with a hint
// that rebuilds it or refused with an error; nothing is read or written out of
// bounds (the sanitizer build runs this).
TEST(PayloadLayout, ArbitraryBytesAreRebuiltOrRefused)
{
    std::mt19937 random(7);
    auto pick = [&](uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(random); };
    for (int round = 0; round < 3000; ++round) {
        Bytes payload(pick(0, 40));
        for (uint8_t& x : payload)
            x = uint8_t(pick(0, 255));
        const uint32_t kind = pick(0, 2);
        H264Depacketiser d;
        d.SetLengthSize(std::array<uint32_t, 3>{1, 2, 4}[pick(0, 2)]);
        Bytes frame(pick(0, 80), 0xEE);
        const uint32_t at = pick(0, uint32_t(frame.size()));
        PayloadLayout layout;
        try {
            uint32_t n = 0;
            if (kind == 0) {
                PayloadOutput out(std::span<uint8_t>(frame).subspan(at));
                n = DepacketiseRfc2190(payload, out, &layout);
            } else if (kind == 1) {
                PayloadOutput out(std::span<uint8_t>(frame).subspan(at));
                n = DepacketiseRfc2429(payload, out, &layout);
            } else {
                n = d.Append(payload, frame, at, &layout);
            }
            EXPECT_LE(at + n, frame.size());
            if (kind != 2 || !IsParameterSet(payload[0])) {
                EXPECT_EQ(Rebuild(layout, payload, frame, at), payload);
            }
        } catch (const SimpleException&) {
        }
        (void)Rfc2190IsIFrame(uint32_t(payload.size()), payload.data());
        (void)Rfc2429IsIFrame(uint32_t(payload.size()), payload.data());
        (void)Mpeg4IsIFrame(payload.data(), uint32_t(payload.size()));
    }
}

Bytes LengthPrefixed(const std::vector<Bytes>& units, uint32_t L)
{
    Bytes sample;
    for (const Bytes& unit : units) {
        Bytes field(L);
        StoreNalLength(field.data(), L, uint32_t(unit.size()));
        sample.insert(sample.end(), field.begin(), field.end());
        sample.insert(sample.end(), unit.begin(), unit.end());
    }
    return sample;
}

Bytes DciOf(const std::vector<Bytes>& sets)
{
    Bytes dci;
    for (const Bytes& set : sets) {
        dci.insert(dci.end(), {0, 0, 0, 1});
        dci.insert(dci.end(), set.begin(), set.end());
    }
    return dci;
}

TEST(H264Packetiser, IdrGetsTheParameterSetsFirstAndFuAFragments)
{
    const Bytes sps = Nal(0x67, 9);
    const Bytes pps = Nal(0x68, 4);
    Bytes dci = DciOf({sps, pps});
    dci.resize(350, 0);  // the stored buffer is zero after the configuration
    const Bytes idr = Nal(0x65, 3000);
    const H264PacketisedSample result = PacketiseH264Sample(LengthPrefixed({idr}, 4), 4, dci);
    EXPECT_TRUE(result.isIFrame);
    ASSERT_EQ(result.packets.size(), 5u);
    EXPECT_EQ(result.packets[0].bytes, sps);
    EXPECT_EQ(result.packets[1].bytes, pps);
    const size_t dataSizes[] = {1398, 1398, 203};
    for (size_t i = 0; i < 3; ++i) {
        const RtpPayloadChunk& fu = result.packets[2 + i];
        EXPECT_EQ(fu.bytes.size(), 2 + dataSizes[i]);
        EXPECT_EQ(fu.bytes[0], 0x7C);  // NRI of the IDR, type 28
        EXPECT_EQ(fu.bytes[1], 0x05 | (i == 0 ? 0x80 : 0) | (i == 2 ? 0x40 : 0));
        EXPECT_EQ(fu.marker, i == 2);
    }
    EXPECT_FALSE(result.packets[0].marker);
    EXPECT_FALSE(result.packets[1].marker);

    // And back: the depacketiser rebuilds the sample without the parameter sets.
    H264Depacketiser d;
    Bytes frame(4000);
    uint32_t at = 0;
    for (const RtpPayloadChunk& packet : result.packets)
        at += d.Append(packet.bytes, frame, at, nullptr);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + at), LengthPrefixed({idr}, 4));
}

// Encoders that repeat the parameter sets in each IDR sample: the sample is
// still a key frame, and travels as it is, with no second copy of the sets.
// The configuration's sets go only before the first IDR slice, once.
TEST(H264Packetiser, AnIdrSampleIsAnIFrameWithOrWithoutItsOwnParameterSets)
{
    const Bytes dci = DciOf({Nal(0x67, 9), Nal(0x68, 4)});
    const Bytes sps = Nal(0x67, 8), pps = Nal(0x68, 4), idr = Nal(0x65, 100), slice = Nal(0x41, 50);
    struct Case {
        std::vector<Bytes> units;
        std::vector<Bytes> packets;
        bool iFrame;
    };
    const Case cases[] = {
        {{sps, pps, idr}, {sps, pps, idr}, true},
        {{sps, pps, idr, idr}, {sps, pps, idr, idr}, true},
        {{idr, idr}, {Nal(0x67, 9), Nal(0x68, 4), idr, idr}, true},
        {{sps, pps, slice}, {sps, pps, slice}, false},
    };
    for (const Case& c : cases) {
        const H264PacketisedSample result = PacketiseH264Sample(LengthPrefixed(c.units, 2), 2, dci);
        EXPECT_EQ(result.isIFrame, c.iFrame) << c.units.size() << " units";
        ASSERT_EQ(result.packets.size(), c.packets.size());
        for (size_t i = 0; i < c.packets.size(); ++i) {
            EXPECT_EQ(result.packets[i].bytes, c.packets[i]) << "packet " << i;
            EXPECT_EQ(result.packets[i].marker, i + 1 == c.packets.size());
        }
    }
}

TEST(H264Packetiser, UnitsUpTo1400BytesTravelWhole)
{
    const H264PacketisedSample result =
        PacketiseH264Sample(LengthPrefixed({Nal(0x41, 1400), Nal(0x41, 1401)}, 4), 4, {});
    ASSERT_EQ(result.packets.size(), 3u);
    EXPECT_EQ(result.packets[0].bytes.size(), 1400u);
    EXPECT_EQ(result.packets[1].bytes.size(), 1400u);  // 2 header bytes and 1398 of the 1400 after the NAL header
    EXPECT_EQ(result.packets[2].bytes.size(), 4u);
    EXPECT_TRUE(result.packets[2].marker);
}

TEST(H264Packetiser, LengthFieldsRunningPastTheSampleAreRefused)
{
    Bytes sample = LengthPrefixed({Nal(0x41, 10)}, 4);
    sample[3] = 11;
    EXPECT_THROW((void)PacketiseH264Sample(sample, 4, {}), SimpleException);
    Bytes halfField = LengthPrefixed({Nal(0x41, 10)}, 4);
    halfField.insert(halfField.end(), {0, 0});
    EXPECT_THROW((void)PacketiseH264Sample(halfField, 4, {}), SimpleException);
    EXPECT_THROW((void)PacketiseH264Sample(LengthPrefixed({Nal(0x41, 10)}, 4), 3, {}), SimpleException);
}

TEST(H264Packetiser, EmptyNalUnitsAreSkipped)
{
    const H264PacketisedSample result = PacketiseH264Sample(LengthPrefixed({Nal(0x41, 10), Bytes{}}, 4), 4, {});
    ASSERT_EQ(result.packets.size(), 1u);
    EXPECT_TRUE(result.packets[0].marker);  // the unit is still the last of its sample
}

TEST(H264Packetiser, ParameterSetsOfTheStoredConfiguration)
{
    Bytes dci = DciOf({Nal(0x67, 9), Nal(0x68, 4)});
    dci.resize(350, 0);
    const auto sets = SplitH264ParameterSets(dci);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(Bytes(sets[0].begin(), sets[0].end()), Nal(0x67, 9));
    EXPECT_EQ(Bytes(sets[1].begin(), sets[1].end()), Nal(0x68, 4));
    EXPECT_TRUE(SplitH264ParameterSets(Bytes{1, 2, 3}).empty());
    EXPECT_EQ(SplitH264ParameterSets(DciOf({Nal(0x67, 3)})).size(), 1u);  // no zero run: ends at the end
}

}  // namespace
