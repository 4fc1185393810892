#pragma once

// The H.263 bitstream parser: free functions over an H263DecoderState that
// find where every macroblock of a coded picture starts. Bits are read most
// significant first. Results: 0, or kH263NoMemory (-1), kH263BadHeader (-4,
// picture or GOB header refused), kH263BadMacroblock (-5, invalid code in
// the macroblock layer, or data ending before the picture does).

#include <cstdint>

#include "h263/H263BitReader.h"
#include "h263/H263DecoderState.h"

class H263Dumper;

// ---- Start codes ----
// First byte of a picture start code (00 00 1000 00xx) at or after the
// reader, or null; the reader does not move.
[[nodiscard]] const uint8_t* h263FindStartCode(const H263DecoderState& state);
// 1 with the reader on the start code, or 0 with the reader near the end.
[[nodiscard]] int h263SeekPictureStartCode(H263DecoderState& state);

// ---- Headers ----
[[nodiscard]] int h263ParsePictureHeader(H263DecoderState& state);
// The source format code in PTYPE of the first picture in the data (7: an
// extended PTYPE follows), or -1 when the data holds no picture start code.
// Nothing else of the header is read or checked.
[[nodiscard]] int h263PictureSourceFormat(const uint8_t* data, uint32_t size);
// 1 a GOB header (or an end code, GN above 30) was read; 0 none here;
// -1 out of sync, or a header with syntax this parser does not read.
[[nodiscard]] int h263ParseGOBHeader(H263DecoderState& state);
// Grid and GOB layout from width, height and reduced-resolution update.
void h263SetGrid(H263DecoderState& state);

// ---- Decoder ----
[[nodiscard]] int h263InitDecoder(H263DecoderState& state, int columns, int rows);
int h263CloseDecoder(H263DecoderState& state);
[[nodiscard]] int h263DecodePicture(H263DecoderState& state, H263Dumper& recorder);

// ---- Picture decoders ----
[[nodiscard]] int h263DecodeIPicture(H263DecoderState& state, H263Dumper& recorder);
[[nodiscard]] int h263DecodePPicture(H263DecoderState& state, H263Dumper& recorder);
[[nodiscard]] int h263DecodeBPicture(H263DecoderState& state);
[[nodiscard]] int h263DecodeEIPicture(H263DecoderState& state);
[[nodiscard]] int h263DecodeEPPicture(H263DecoderState& state);

// ---- Macroblock-layer elements (0 or -5) ----
[[nodiscard]] int h263DecodeMCBPCIntra(H263DecoderState& state, uint32_t& type, uint32_t& cbpc);
[[nodiscard]] int h263DecodeMCBPCInter(H263DecoderState& state, uint32_t& type, uint32_t& cbpc);
// CBPY as coded (the intra reading of the table).
[[nodiscard]] int h263DecodeCBPY(H263DecoderState& state, uint32_t& cbpy);
// Improved PB MODB: mode 7 bidirectional, 8 backward, 9 forward.
[[nodiscard]] int h263DecodeMODBImprovedPB(H263DecoderState& state, int32_t& mode, bool& cbpbFlag, bool& mvdbFlag);
// INTRA_MODE of Annex I: code 0 mode 0, 10 mode 2, 11 mode 1.
uint32_t h263DecodeIntraMode(H263DecoderState& state);
// Baseline DQUANT, limited to 1..31.
void h263DecodeDQUANT(H263DecoderState& state);
// Annex T DQUANT; updates the quantiser and returns the chroma quantiser.
uint32_t h263DecodeDQUANTModified(H263DecoderState& state);
// Annex T chroma quantiser (0 for 0, the input above 31).
uint32_t h263ChromaQuant(uint32_t quant);
// Chroma quantiser for the picture's options.
uint32_t h263ChromaQuantFor(const H263DecoderState& state, uint32_t quant);
[[nodiscard]] int h263DecodeMVDPair(H263DecoderState& state, int32_t& x, int32_t& y);
[[nodiscard]] int h263DecodeMVDUmv(H263DecoderState& state, int32_t& x, int32_t& y);
// One MVD pair in the form the picture uses (Table 14 or Annex D).
[[nodiscard]] int h263DecodeMVDAny(H263DecoderState& state, int32_t& x, int32_t& y);

// ---- Motion vectors of P and PB pictures (0 or -5) ----
[[nodiscard]] int h263DecodeMV(H263DecoderState& state, H263MacroblockInfo& record, uint32_t firstRowOfGob, uint32_t row,
                               uint32_t column, bool fourVector);
[[nodiscard]] int h263DecodeMV4(H263DecoderState& state, H263MacroblockInfo& record, uint32_t firstRowOfGob, uint32_t row,
                                uint32_t column);
// Reads MVDB of a PB or improved PB macroblock when present. The B vectors
// themselves feed nothing here and are not derived.
[[nodiscard]] int h263ComputePBVectors(H263DecoderState& state, bool mvdbFlag);

// ---- Blocks (0 or -5); the reader moves past a block only on success ----
// Baseline intra: INTRADC always, TCOEF when coded.
[[nodiscard]] int h263DecodeIntraMB(H263DecoderState& state, uint32_t cbp, uint32_t quant, uint32_t chromaQuant);
// Annex I intra: coded blocks only, with the alternative INTRA table.
[[nodiscard]] int h263DecodeIntraMBAdvanced(H263DecoderState& state, uint32_t cbp, uint32_t quant, uint32_t chromaQuant,
                                            uint32_t intraMode);
// Inter blocks of the pattern (bit 5 block 1 .. bit 0 block 6); with Annex S
// a block that fails with the inter table is read again with the intra one.
[[nodiscard]] int h263DecodeInterBlocks(H263DecoderState& state, uint32_t quant, uint32_t chromaQuant, uint32_t cbp);
