#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

#include "core/ReadCursor.h"
#include "media/PROP_Header_Info.h"
#include "media/video/VideoHeaderRecord.h"

// Reading, dumping and writing the records of the proprietary video file at
// the current position of an open file. Readers print the record to dumpOut
// when it is not null; the frame and packet readers print one table row
// instead when longForm is false. A short read or write throws
// "Unable to read/write %d bytes from/to file" with the record's size.

void ReadVidHeaderNTSInfo(std::FILE* f, VID_Header_NTSInfo* r, std::FILE* dumpOut);
void ReadVidHeaderIndxInfo(std::FILE* f, VID_Header_IndxInfo* r, std::FILE* dumpOut);
void ReadVidHeaderCodecInfo(std::FILE* f, VID_Header_CodecInfo* r, std::FILE* dumpOut);
void ReadVidH263CodecConfig(std::FILE* f, VID_Header_H263CodecConfig* r, std::FILE* dumpOut);
void ReadVidH264CodecConfig(std::FILE* f, VID_Header_H264CodecConfig* r, std::FILE* dumpOut);
void ReadVidMPEG4CodecConfig(std::FILE* f, VID_Header_MPEG4CodecConfig* r, std::FILE* dumpOut);
void ReadVidFileInfo(std::FILE* f, VID_FileInfo* r, std::FILE* dumpOut);
void ReadVidExtDataSize(std::FILE* f, VID_ExtDataSize* r, std::FILE* dumpOut);
void ReadVidFrameInfo(std::FILE* f, VID_FrameInfo* r, std::FILE* dumpOut);
void ReadVidIframeIndx(std::FILE* f, VID_IframeIndx* r, std::FILE* dumpOut);
void ReadVidVideoFrame(std::FILE* f, VID_VideoFrame* r, std::FILE* dumpOut, bool longForm);
void ReadVidVideoFrameV2(std::FILE* f, VID_VideoFrameV2* r, std::FILE* dumpOut, bool longForm);
void ReadVidRTPPacket(std::FILE* f, VID_RTPPacket* r, std::FILE* dumpOut, bool longForm);

void WriteVidHeaderNTSInfo(std::FILE* f, const VID_Header_NTSInfo* r);
void WriteVidHeaderIndxInfo(std::FILE* f, const VID_Header_IndxInfo* r);
void WriteVidHeaderCodecInfo(std::FILE* f, const VID_Header_CodecInfo* r);
void WriteVidH263CodecConfig(std::FILE* f, const VID_Header_H263CodecConfig* r);
void WriteVidH264CodecConfig(std::FILE* f, const VID_Header_H264CodecConfig* r);
void WriteVidMPEG4CodecConfig(std::FILE* f, const VID_Header_MPEG4CodecConfig* r);
void WriteVidFileInfo(std::FILE* f, const VID_FileInfo* r);
void WriteVidExtDataSize(std::FILE* f, const VID_ExtDataSize* r);
void WriteVidFrameInfo(std::FILE* f, const VID_FrameInfo* r);
void WriteVidIframeIndx(std::FILE* f, const VID_IframeIndx* r);
void WriteVidVideoFrame(std::FILE* f, const VID_VideoFrame* r);
void WriteVidVideoFrameV2(std::FILE* f, const VID_VideoFrameV2* r);
void WriteVidRTPPacket(std::FILE* f, const VID_RTPPacket* r);

// buffer null: skips n bytes. Reading (or writing) 0 bytes is refused, as
// the stored formats never hold an empty payload.
void ReadVidPayload(std::FILE* f, uint32_t n, uint8_t* buffer);
// A packet's payload from a frame in memory, refused when empty as above.
std::span<const uint8_t> VideoPacketPayload(ReadCursor& frame, uint32_t n);
void WriteVidPayload(std::FILE* f, uint32_t n, const uint8_t* data);
// At most 4 zero bytes after a frame's packets.
void WriteVideoFramePadding(std::FILE* f, uint32_t n);

// Header groups. ReadVideoHeaders refuses a file that is not a video file
// and leaves the position at the first frame.
uint32_t ReadVideoCodecConfig(std::FILE* f, const char* codecName, VideoHeaderRecord* r, std::FILE* dumpOut);
void WriteVideoCodecConfig(std::FILE* f, const char* codecName, const VideoHeaderRecord* r);
void ReadVideoCodecHeaders(std::FILE* f, uint32_t version, VideoHeaderRecord* r, std::FILE* dumpOut);
void WriteVideoCodecHeaders(std::FILE* f, uint32_t version, uint32_t padSize, const VideoHeaderRecord* r);
void ReadVideoHeaders(std::FILE* f, PROP_Header_Info* h, VideoHeaderRecord* r, std::FILE* dumpOut);
void WriteVideoHeaders(std::FILE* f, const PROP_Header_Info* h, const VideoHeaderRecord* r);

void ReadVideoFrameHeaderForVersion(std::FILE* f, uint32_t version, VideoFrameHeaderRecord* r, std::FILE* dumpOut,
                                    bool longForm);
// The same, leaving the extension bytes beyond the version 10 frame
// information unread: returns their count.
uint32_t ReadVideoFrameHeaderFixed(std::FILE* f, uint32_t version, VideoFrameHeaderRecord* r, std::FILE* dumpOut,
                                   bool longForm);
void WriteVideoFrameHeaderForVersion(std::FILE* f, uint32_t version, const VideoFrameHeaderRecord* r);
// Refuses a PacketSize below the packet header, and a payload larger than
// the packet record, before any payload byte is read.
void ReadVideoPacketHeader(std::FILE* f, uint32_t version, VideoPacketRecord* r, std::FILE* dumpOut, bool longForm);
// The same from a frame in memory: the extension bytes must lie inside it.
void ReadVideoPacketHeader(ReadCursor& in, uint32_t version, VideoPacketRecord* r, std::FILE* dumpOut, bool longForm);
void WriteVideoPacketHeader(std::FILE* f, uint32_t version, const VideoPacketRecord* r);
