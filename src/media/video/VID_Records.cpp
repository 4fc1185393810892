#include "media/video/VID_Records.h"

#include <algorithm>
#include <cstring>

#include "core/ByteOrder.h"
#include "core/Log.h"

void VID_Header_NTSInfo::read(const uint8_t* p)
{
    StartVideoNTS = LoadLe32(p);
    StartAudioNTS = LoadLe32(p + 4);
}

void VID_Header_NTSInfo::write(uint8_t* p) const
{
    StoreLe32(p, StartVideoNTS);      // StartVideoNTS
    StoreLe32(p + 4, StartAudioNTS);  // StartAudioNTS
}

void VID_Header_IndxInfo::read(const uint8_t* p)
{
    nIndex = LoadLe32(p);
    IOffset = LoadLe32(p + 4);
}

void VID_Header_IndxInfo::write(uint8_t* p) const
{
    StoreLe32(p, nIndex);       // nIndex
    StoreLe32(p + 4, IOffset);  // IOffset
}

void VID_Header_CodecInfo::read(const uint8_t* p)
{
    std::memcpy(VideoCodecName, p, sizeof VideoCodecName);
    FrameRate = LoadLe32(p + 8);
    BitRate = LoadLe32(p + 12);
    ImageWidth = LoadLe32(p + 16);
    ImageHeight = LoadLe32(p + 20);
    SizeOfCodecConfig = LoadLe32(p + 24);
}

void VID_Header_CodecInfo::write(uint8_t* p) const
{
    std::memcpy(p, VideoCodecName, sizeof VideoCodecName);  // VideoCodecName
    StoreLe32(p + 8, FrameRate);                            // FrameRate
    StoreLe32(p + 12, BitRate);                             // BitRate
    StoreLe32(p + 16, ImageWidth);                          // ImageWidth
    StoreLe32(p + 20, ImageHeight);                         // ImageHeight
    StoreLe32(p + 24, SizeOfCodecConfig);                   // SizeOfCodecConfig
}

void VID_Header_H263CodecConfig::read(const uint8_t* p)
{
    profile = LoadLe32(p);
    level = LoadLe32(p + 4);
}

void VID_Header_H263CodecConfig::write(uint8_t* p) const
{
    StoreLe32(p, profile);    // profile
    StoreLe32(p + 4, level);  // level
}

// Every later use of the DCI (dump, configuration box, prepending it to a
// frame) reads dciSize bytes of the 350-byte buffer: a larger stored size
// is cut to the buffer.
static uint16_t BoundedDciSize(uint16_t stored, const char* codec)
{
    if (stored > kVideoDciBufferSize)
        QVX_WARN("%s decoder configuration of %u bytes cut to %u", codec, stored, kVideoDciBufferSize);
    return static_cast<uint16_t>(std::min<uint32_t>(stored, kVideoDciBufferSize));
}

void VID_Header_MPEG4CodecConfig::read(const uint8_t* p)
{
    profilelevelID = LoadLe32(p);
    std::memcpy(dciBuffer, p + 4, sizeof dciBuffer);
    dciSize = BoundedDciSize(LoadLe16(p + 354), "MPEG-4");
}

void VID_Header_MPEG4CodecConfig::write(uint8_t* p) const
{
    StoreLe32(p, profilelevelID);                   // profilelevelID
    std::memcpy(p + 4, dciBuffer, sizeof dciBuffer);  // dciBuffer
    StoreLe16(p + 354, dciSize);                    // dciSize
}

void VID_Header_H264CodecConfig::read(const uint8_t* p)
{
    profile = LoadLe32(p);
    profile_iop = LoadLe32(p + 4);
    level = LoadLe32(p + 8);
    std::memcpy(dciBuffer, p + 12, sizeof dciBuffer);
    dciSize = BoundedDciSize(LoadLe16(p + 362), "H.264");
    nalUnitLengthSize = p[364];
}

void VID_Header_H264CodecConfig::write(uint8_t* p) const
{
    StoreLe32(p, profile);                             // profile
    StoreLe32(p + 4, profile_iop);                     // profile_iop
    StoreLe32(p + 8, level);                           // level
    std::memcpy(p + 12, dciBuffer, sizeof dciBuffer);  // dciBuffer
    StoreLe16(p + 362, dciSize);                       // dciSize
    p[364] = nalUnitLengthSize;                        // nalUnitLengthSize
    p[365] = p[366] = p[367] = 0;                      // padding
}

void VID_FileInfo::read(const uint8_t* p)
{
    MediaLengthMs = LoadLe32(p);
    std::memcpy(reserved, p + 4, sizeof reserved);
}

void VID_FileInfo::write(uint8_t* p) const
{
    StoreLe32(p, MediaLengthMs);                    // MediaLengthMs
    std::memcpy(p + 4, reserved, sizeof reserved);  // reserved
}

void VID_ExtDataSize::read(const uint8_t* p) { ExtDataSize = LoadLe32(p); }
void VID_ExtDataSize::write(uint8_t* p) const { StoreLe32(p, ExtDataSize); }  // ExtDataSize

void VID_FrameInfo::read(const uint8_t* p) { frmFlags = LoadLe32(p); }
void VID_FrameInfo::write(uint8_t* p) const { StoreLe32(p, frmFlags); }  // frmFlags

void VID_IframeIndx::read(const uint8_t* p)
{
    offset = LoadLe32(p);
    timestamp = LoadLe32(p + 4);
    framenum = LoadLe32(p + 8);
}

void VID_IframeIndx::write(uint8_t* p) const
{
    StoreLe32(p, offset);         // offset
    StoreLe32(p + 4, timestamp);  // timestamp
    StoreLe32(p + 8, framenum);   // framenum
}

void VID_VideoFrame::read(const uint8_t* p)
{
    FrameSize = LoadLe32(p);
    PacketCount = LoadLe32(p + 4);
    FramePad = LoadLe32(p + 8);
}

void VID_VideoFrame::write(uint8_t* p) const
{
    StoreLe32(p, FrameSize);        // FrameSize
    StoreLe32(p + 4, PacketCount);  // PacketCount
    StoreLe32(p + 8, FramePad);     // FramePad
}

void VID_VideoFrameV2::read(const uint8_t* p)
{
    FrameSize = LoadLe32(p);
    PacketCount = LoadLe32(p + 4);
    is_Iframe = LoadLe32(p + 8);
    FramePad = LoadLe32(p + 12);
}

void VID_VideoFrameV2::write(uint8_t* p) const
{
    StoreLe32(p, FrameSize);        // FrameSize
    StoreLe32(p + 4, PacketCount);  // PacketCount
    StoreLe32(p + 8, is_Iframe);    // is_Iframe
    StoreLe32(p + 12, FramePad);    // FramePad
}

void VID_RTPPacket::read(const uint8_t* p)
{
    PacketSize = LoadLe32(p);
    PktArriavalTimeOffset = LoadLe32(p + 4);
    PktRTPHeader1 = LoadLe32(p + 8);
    PktRTPHeader2 = LoadLe32(p + 12);
}

void VID_RTPPacket::write(uint8_t* p) const
{
    StoreLe32(p, PacketSize);                 // PacketSize
    StoreLe32(p + 4, PktArriavalTimeOffset);  // PktArriavalTimeOffset
    StoreLe32(p + 8, PktRTPHeader1);          // PktRTPHeader1
    StoreLe32(p + 12, PktRTPHeader2);         // PktRTPHeader2
}
