#pragma once

#include <cstdint>
#include <span>

// Whether a 3GP video media sample (the payloads of a stored frame without
// their payload-format headers) can start decoding: an H.263 INTRA picture,
// an MPEG-4 I-VOP, or an H.264 access unit with an IDR slice.
// `nalLengthSize` is the size of the H.264 samples' length fields.
[[nodiscard]] bool IsKeyFrameSample(uint32_t codecId, std::span<const uint8_t> sample, uint32_t nalLengthSize);
