#pragma once

#include <array>
#include <cstdint>

#include "speech/SpeechCodec.h"

// The AMR storage framing between the speech codecs and the stored frames: a
// table-of-contents byte (F, FT, Q) followed by the frame's speech bits in
// the order of importance, padded to whole bytes (RFC 4867 octet-aligned,
// one frame). The codecs behind the interface already produce and take the
// bits in that order, so no bit reordering happens here.

enum class AmrBand { kNarrow, kWide };

// Codec frame types handed to and from the AMR codecs.
namespace AmrCodecFrameType {
inline constexpr int32_t kGoodSpeech = 0;
inline constexpr int32_t kGoodSid = 2;
inline constexpr int32_t kNoData = 3;
inline constexpr int32_t kBadSpeech = 5;
inline constexpr int32_t kBadSid = 6;
}  // namespace AmrCodecFrameType

inline constexpr uint32_t kAmrNoDataFrameType = 15;
inline constexpr uint32_t kAmrWbSpeechLostFrameType = 14;
inline constexpr uint32_t kAmrMaxFrameBytes = 61;  // table-of-contents byte and 23.85 kbit/s speech bits

// Bit rates of the speech frame types, frame type 0 first.
inline constexpr std::array<uint32_t, 8> kAmrNbBitRates = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};
inline constexpr std::array<uint32_t, 9> kAmrWbBitRates = {6600, 8850, 12650, 14250, 15850, 18250, 19850, 23050, 23850};

uint32_t AmrSidFrameType(AmrBand band);
// Speech-bit bytes of a frame type (SID and no data included); -1 for a
// frame type that carries no frame in this band.
int32_t AmrSpeechBytes(AmrBand band, uint32_t frameType);
// Bytes of a stored frame of the type, table-of-contents byte included;
// AMR-WB's "speech lost" carries no speech bits, as "no data" does. -1 for
// a frame type the band does not define.
int32_t AmrStoredFrameBytes(AmrBand band, uint32_t frameType);
// Bit rate of a speech frame type; 0 for any other.
uint32_t AmrFrameTypeBitRate(AmrBand band, uint32_t frameType);
// Speech frame type of a bit rate; -1 when the band has no such mode.
int32_t AmrFrameTypeOfBitRate(AmrBand band, uint32_t bitRate);

enum class AmrPreProcess { kOk, kInvalidType, kTooShort };

// Reads the table-of-contents byte at in[0] and sets out up to hand the
// speech bits (from in + 1) to the decoder. An invalid frame type prints the
// framing's message on standard output. kTooShort when inBytes does not hold
// the bytes the frame type needs: the decoder must not be called then.
[[nodiscard]] AmrPreProcess DecoderPreProcessFrame(AmrBand band, const uint8_t* in, uint32_t inBytes,
                                                   UscBitstream& out);

// After the encoder wrote codecBytes speech-bit bytes at out + 1: sets the
// table-of-contents byte at out[0] and returns the stored length (codecBytes
// + 1), or -1 when codecBytes is not a frame of this band.
[[nodiscard]] int32_t EncoderPostProcessFrame(AmrBand band, uint8_t* out, int32_t codecBytes);

// The bit rate of the last speech frame seen, which SID and no-data frames
// carry; process-wide, as the framing keeps it. For tests.
void ResetAmrFramingState();
