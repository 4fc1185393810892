#include "speech/UscCodec.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "speech/AmrCodecs.h"
#include "speech/AmrFraming.h"
#include "speech/G711.h"
#include "speech/OtherCodecs.h"

namespace {

constexpr UscPcmType kNarrowPcm = {8000, 16};
constexpr UscPcmType kWidePcm = {16000, 16};

constexpr std::array<uint32_t, 2> kG7231Rates = {5300, 6300};
constexpr std::array<uint32_t, 4> kG726Rates = {16000, 24000, 32000, 40000};
constexpr std::array<uint32_t, 1> kG729Rates = {8000};
constexpr std::array<uint32_t, 1> kG711Rates = {64000};

// The linked codecs. "IPP_G722" is named by the format descriptions but not
// linked, so a file that needs it cannot be opened.
const std::array<UscCodecDescription, 8> kLinkedCodecs = {{
    {"IPP_G711A", kG711Rates, 64000, 0, kNarrowPcm, 160, 80, CreateG711ACodec},
    {"IPP_G711U", kG711Rates, 64000, 0, kNarrowPcm, 160, 80, CreateG711UCodec},
    {"IPP_G723.1", kG7231Rates, 6300, 0, kNarrowPcm, 480, 24, CreateG7231Codec},
    {"IPP_G726", kG726Rates, 32000, 0, kNarrowPcm, 160, 50, CreateG726Codec},
    {"IPP_G729A_FP", kG729Rates, 8000, 1, kNarrowPcm, 160, 10, CreateG729Codec},
    // G.729 and its Annex A share one bitstream; one decoder serves both.
    {"IPP_G729I_FP", kG729Rates, 8000, 1, kNarrowPcm, 160, 10, CreateG729Codec},
    {"IPP_GSMAMR", kAmrNbBitRates, 12200, 1, kNarrowPcm, 320, 31, CreateAmrNbCodec},
    {"IPP_AMRWB", kAmrWbBitRates, 23850, 1, kWidePcm, 640, 60, CreateAmrWbCodec},
}};

struct FormatDescription {
    const char* name;
    uint32_t formatTag;
    uint32_t flags;  // low two bits: VAD
};

const std::array<FormatDescription, 14> kFormats = {{
    {"IPP_GSMAMR", 0x7294, 0},
    {"IPP_GSMAMR", 0x7295, 1},
    {"IPP_AMRWB", 0x7296, 0},
    {"IPP_AMRWB", 0x7297, 1},
    {"IPP_G723.1", 0x7230, 0},
    {"IPP_G723.1", 0x7231, 1},
    {"IPP_G726", 0x7260, 0},
    {"IPP_G729A_FP", 0x729C, 0},
    {"IPP_G729A_FP", 0x729D, 1},
    {"IPP_G722", 0x729E, 0},
    {"IPP_G711A", 0x729F, 0},
    {"IPP_G711A", 0x72A0, 1},
    {"IPP_G711U", 0x72A1, 0},
    {"IPP_G711U", 0x72A2, 1},
}};

// The interface's own messages go to standard output, whatever the level.
void Say(const char* text)
{
    std::fputs(text, stdout);
    std::fflush(stdout);
}

bool Listed(std::span<const uint32_t> rates, uint32_t rate)
{
    for (uint32_t r : rates)
        if (r == rate)
            return true;
    return false;
}

}  // namespace

void SetCodecName(UscCodecRecord& record, const char* name)
{
    std::snprintf(record.codecName, sizeof record.codecName, "%s", name ? name : "");
}

std::span<const UscCodecDescription> LinkedSpeechCodecs()
{
    return kLinkedCodecs;
}

int GetCodecParamsByFormat(UscCodecRecord& record, int query, int)
{
    for (const FormatDescription& row : kFormats) {
        if (query == UscQuery::kNameByFormat && row.formatTag == record.formatTag) {
            SetCodecName(record, row.name);
            record.vad = row.flags & 3;
            return 0;
        }
        if (query == UscQuery::kFormatByName && std::strcmp(row.name, record.codecName) == 0 &&
            (row.flags & 3) == (record.vad & 3)) {
            record.formatTag = row.formatTag;
            return 0;
        }
    }
    return -1;
}

int LoadCodecByName(UscCodecRecord& record)
{
    for (const UscCodecDescription& codec : LinkedSpeechCodecs()) {
        if (std::strcmp(codec.name, record.codecName) == 0) {
            record.uscParams.fxns = &codec;
            return 0;
        }
    }
    return -1;
}

int AllocCodecInfo(UscParams& usc)
{
    if (!usc.fxns)
        return -1;
    usc.pInfo = std::make_unique<UscCodecInfo>();
    return 0;
}

int GetCodecInfo(UscParams& usc)
{
    if (!usc.fxns || !usc.pInfo)
        return -1;
    UscCodecInfo& info = *usc.pInfo;
    info.name = usc.fxns->name;
    info.pcmType = usc.fxns->pcmType;
    info.maxbitsize = usc.fxns->maxbitsize;
    info.rates = usc.fxns->rates;
    info.nRates = static_cast<uint32_t>(info.rates.size());
    info.params.framesize = usc.fxns->framesize;
    if (info.params.bitRate == 0)
        info.params.bitRate = usc.fxns->defaultRate;
    return 0;
}

void SetEncoderParams(UscParams& usc, uint32_t bitRate, uint32_t vad)
{
    if (!usc.fxns || !usc.pInfo)
        return;
    UscOption& params = usc.pInfo->params;
    params.direction = UscDirection::kEncode;
    params.law = 0;
    params.vad = vad;
    if (vad > usc.fxns->maxVad) {
        Say("WARNING: Unsupported VAD type. Ignored\n");
        params.vad = 0;
    }
    if (Listed(usc.fxns->rates, bitRate)) {
        params.bitRate = bitRate;
    } else {
        params.bitRate = usc.fxns->defaultRate;
        std::printf("WARNING: Unsupported rate. Used default: %d\n", static_cast<int>(params.bitRate));
        std::fflush(stdout);
    }
}

void SetDecoderParams(UscParams& usc, uint32_t bitRate, uint32_t vad)
{
    if (!usc.fxns || !usc.pInfo)
        return;
    UscOption& params = usc.pInfo->params;
    params.direction = UscDirection::kDecode;
    params.law = 0;
    params.vad = vad;
    if (Listed(usc.fxns->rates, bitRate))
        params.bitRate = bitRate;
}

int AllocCodec(UscParams& usc)
{
    if (!usc.fxns || !usc.pInfo)
        return -1;
    usc.handle = usc.fxns->create();
    return usc.handle ? 0 : -1;
}

int InitCodec(UscParams& usc)
{
    if (!usc.handle || !usc.pInfo)
        return -1;
    if (!usc.handle->Init(usc.pInfo->params))
        return -1;
    return GetCodecInfo(usc);
}

int32_t EncodeFrame(UscParams& usc, const UscPcmStream& in, UscBitstream& out)
{
    if (!usc.handle || !usc.pInfo || usc.pInfo->params.direction != UscDirection::kEncode || !in.buffer ||
        !out.buffer)
        return -1;
    return usc.handle->Encode(in, out);
}

int32_t DecodeFrame(UscParams& usc, const UscBitstream& in, UscPcmStream& out)
{
    if (!usc.handle || !usc.pInfo || usc.pInfo->params.direction != UscDirection::kDecode || !in.buffer ||
        !out.buffer)
        return -1;
    return usc.handle->Decode(in, out);
}

void FreeCodec(UscParams& usc)
{
    usc.handle.reset();
    usc.pInfo.reset();
}

int ProcessOneFrame(UscParams& usc, const uint8_t* in, uint32_t inBytes, uint8_t* out, uint32_t outCapacity,
                    uint32_t* consumed, uint32_t* produced)
{
    if (!usc.fxns || !usc.pInfo || !in || !out || !consumed || !produced)
        return kUscProcessFailed;
    AmrBand band = AmrBand::kNarrow;
    if (std::strcmp(usc.fxns->name, "IPP_AMRWB") == 0)
        band = AmrBand::kWide;
    else if (std::strcmp(usc.fxns->name, "IPP_GSMAMR") != 0)
        return kUscProcessFailed;
    const UscOption& params = usc.pInfo->params;

    if (params.direction == UscDirection::kDecode) {
        UscBitstream bits;
        UscPcmStream pcm{out, 0, usc.pInfo->pcmType, params.bitRate, outCapacity};
        const AmrPreProcess pre = DecoderPreProcessFrame(band, in, inBytes, bits);
        if (pre == AmrPreProcess::kTooShort || outCapacity < params.framesize)
            return kUscProcessFailed;
        if (pre == AmrPreProcess::kInvalidType) {
            // The libraries would leave the output as it was: silence instead.
            std::memset(out, 0, params.framesize);
            *consumed = 1;
            *produced = params.framesize;
            return 0;
        }
        const int32_t used = DecodeFrame(usc, bits, pcm);
        if (used < 0)
            return kUscProcessFailed;
        *consumed = static_cast<uint32_t>(used) + 1;
        *produced = static_cast<uint32_t>(pcm.nbytes);
        return 0;
    }

    if (inBytes < params.framesize || outCapacity < 1)
        return kUscProcessFailed;
    UscPcmStream pcm{const_cast<uint8_t*>(in), static_cast<int32_t>(params.framesize), usc.pInfo->pcmType,
                     params.bitRate, 0};
    UscBitstream bits{out + 1, 0, 0, params.bitRate, outCapacity - 1};
    const int32_t used = EncodeFrame(usc, pcm, bits);
    if (used < 0)
        return kUscProcessFailed;
    const int32_t stored = EncoderPostProcessFrame(band, out, bits.nbytes);
    if (stored < 0)
        return kUscProcessFailed;
    *consumed = static_cast<uint32_t>(used);
    *produced = static_cast<uint32_t>(stored);
    return 0;
}
