#pragma once

#include <cstdint>

class CHintSample;

// The CMR of a reader that encodes its own AMR frames: no mode request.
inline constexpr uint8_t kAmrNoModeRequest = 0xF0;

// The RTP hint sample of one AMR frame handed to a 3GP writer: one packet of
// RTP payload type 97 (RFC 3267, octet-aligned) whose payload is the CMR byte
// and the table-of-contents byte as immediate data, then the speech bytes by
// reference to media sample `sampleNumber`, which holds the frame as
// ToC + speech.
void BuildAmrHintSample(CHintSample& hint, uint8_t cmr, const uint8_t* frame, uint32_t size, uint16_t sequence,
                        uint32_t sampleNumber);
