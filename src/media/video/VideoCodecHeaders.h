#pragma once

#include <cstdint>

class QVXVideoFile;

// Fills the codec information record of a file being written: the codec
// name, frame rate and bit rate from the parameter block, and the size of the
// codec's configuration record.
void SetCodecInfo(QVXVideoFile& file, const char* codecName, uint32_t configSize);
// SetCodecInfo with the picture size of the parameter block too: MPEG-4 and
// H.264 files take it from the 3GP track, H.263 files from the stream.
void SetCodecInfoAndPictureSize(QVXVideoFile& file, const char* codecName, uint32_t configSize);

// Copies a decoder configuration into a header buffer that holds at most
// kVideoDciBufferSize bytes; a longer one is cut, with a warning naming the
// codec. Returns the size stored (0 without a configuration).
uint16_t CopyDecoderConfig(uint8_t* buffer, const uint8_t* dci, uint32_t size, const char* codec);
