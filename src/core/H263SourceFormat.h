#pragma once

#include <cstdint>

// The picture size of an H.263 source format code (the three bits of PTYPE
// or of an RFC 2190 payload header's SRC field, H.263 5.1.3): sub-QCIF to
// 16CIF. Codes 0, 6 (custom) and 7 (extended PTYPE) have no fixed size and
// give 0 by 0. Kept here, below both the parser and the file classes that
// read it from payload headers.
struct H263PictureSize {
    uint32_t width;
    uint32_t height;
};

constexpr H263PictureSize H263SourceFormatSize(uint32_t code)
{
    constexpr H263PictureSize kSizes[8] = {{0, 0},     {128, 96},    {176, 144}, {352, 288},
                                           {704, 576}, {1408, 1152}, {0, 0},     {0, 0}};
    return kSizes[code & 7];
}
