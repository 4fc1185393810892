#include "h263/H263PayloadHeaders.h"

#include <cstring>

#include "core/BitField.h"

namespace {

// Writes the low `width` bits of value at bitPos, most significant first,
// over bits the caller has zeroed.
void PutField(uint8_t* header, uint32_t& bitPos, uint32_t width, uint32_t value)
{
    for (uint32_t i = width; i-- > 0; ++bitPos) {
        if ((value >> i) & 1u)
            header[bitPos / 8] |= static_cast<uint8_t>(0x80u >> (bitPos % 8));
    }
}

}  // namespace

uint32_t ReadBits(uint32_t count, uint64_t startBit, std::span<const uint8_t> bytes)
{
    return ReadBitsAt(bytes, startBit, count);
}

H263PictureHeaderFields ParseH263PictureHeaderFields(std::span<const uint8_t> bytes)
{
    H263PictureHeaderFields f;
    f.psc = ReadBits(22, 0, bytes);
    f.tr = ReadBits(8, 22, bytes);
    f.ptypeBit1 = ReadBits(1, 30, bytes);
    f.ptypeBit2 = ReadBits(1, 31, bytes);
    f.splitScreen = ReadBits(1, 32, bytes);
    f.documentCamera = ReadBits(1, 33, bytes);
    f.freezeRelease = ReadBits(1, 34, bytes);
    f.src = ReadBits(3, 35, bytes);
    f.codingType = ReadBits(1, 38, bytes);
    f.umv = ReadBits(1, 39, bytes);
    f.sac = ReadBits(1, 40, bytes);
    f.ap = ReadBits(1, 41, bytes);
    f.pb = ReadBits(1, 42, bytes);
    f.pquant = ReadBits(5, 43, bytes);
    f.cpm = ReadBits(1, 48, bytes);
    uint64_t next = 49;
    if (f.cpm) {
        f.psbi = ReadBits(2, next, bytes);
        next += 2;
    }
    if (f.pb) {
        f.trb = ReadBits(3, next, bytes);
        f.dbquant = ReadBits(2, next + 3, bytes);
    }
    return f;
}

Rfc2190ModeAFields ModeAFieldsOf(const H263PictureHeaderFields& pic)
{
    Rfc2190ModeAFields a;
    a.p = pic.pb;
    a.src = pic.src;
    a.i = pic.codingType;
    a.u = pic.umv;
    a.s = pic.sac;
    a.a = pic.ap;
    a.dbq = pic.dbquant;
    a.trb = pic.trb;
    a.tr = pic.tr;
    return a;
}

void WriteRfc2190ModeAHeader(uint8_t* header, const Rfc2190ModeAFields& f)
{
    std::memset(header, 0, kRfc2190ModeASize);
    uint32_t pos = 0;
    PutField(header, pos, 1, 0);       // F
    PutField(header, pos, 1, f.p);     // P
    PutField(header, pos, 3, f.sbit);  // SBIT
    PutField(header, pos, 3, f.ebit);  // EBIT
    PutField(header, pos, 3, f.src);   // SRC
    PutField(header, pos, 1, f.i);     // I
    PutField(header, pos, 1, f.u);     // U
    PutField(header, pos, 1, f.s);     // S
    PutField(header, pos, 1, f.a);     // A
    PutField(header, pos, 4, 0);       // R
    PutField(header, pos, 2, f.dbq);   // DBQ
    PutField(header, pos, 3, f.trb);   // TRB
    PutField(header, pos, 8, f.tr);    // TR
}

void WriteRfc2190ModeBHeader(uint8_t* header, const Rfc2190ModeBFields& f)
{
    std::memset(header, 0, kRfc2190ModeBSize);
    uint32_t pos = 0;
    PutField(header, pos, 1, 1);        // F
    PutField(header, pos, 1, 0);        // P
    PutField(header, pos, 3, f.sbit);   // SBIT
    PutField(header, pos, 3, f.ebit);   // EBIT
    PutField(header, pos, 3, f.src);    // SRC
    PutField(header, pos, 5, f.quant);  // QUANT
    PutField(header, pos, 5, f.gobn);   // GOBN
    PutField(header, pos, 9, f.mba);    // MBA
    PutField(header, pos, 2, 0);        // R
    PutField(header, pos, 1, f.i);      // I
    PutField(header, pos, 1, f.u);      // U
    PutField(header, pos, 1, f.s);      // S
    PutField(header, pos, 1, f.a);      // A
    PutField(header, pos, 7, f.hmv1);   // HMV1
    PutField(header, pos, 7, f.vmv1);   // VMV1
    PutField(header, pos, 7, f.hmv2);   // HMV2
    PutField(header, pos, 7, f.vmv2);   // VMV2
}

void WriteRfc2429Header(uint8_t* header, bool pictureStart)
{
    std::memset(header, 0, kRfc2429HeaderSize);
    uint32_t pos = 0;
    PutField(header, pos, 5, 0);                   // RR
    PutField(header, pos, 1, pictureStart ? 1 : 0);  // P
    PutField(header, pos, 1, 0);                   // V
    PutField(header, pos, 6, 0);                   // PLEN
    PutField(header, pos, 3, 0);                   // PEBIT
}
