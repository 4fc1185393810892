// The writing side of QVXAudioFileAMRTranscode: AMR-NB frames decoded, the
// PCM encoded with the file's codec and stored in blocks.
#include <cstdio>
#include <cstring>

#include "core/FileIo.h"
#include "core/Log.h"
#include "media/audio/AudioFileIo.h"
#include "media/audio/QVXAudioFileAMRTranscode.h"

namespace {

constexpr uint32_t kLinearPcmCoding = 8;

bool LoadTranscodeCodec(UscCodecRecord& codec)
{
    if (GetCodecParamsByFormat(codec, UscQuery::kNameByFormat) != 0) {
        QVX_DBG2("Cannot find format description.");
        return false;
    }
    if (LoadCodecByName(codec) != 0) {
        QVX_DBG2("Cannot find %s codec.", codec.codecName);
        return false;
    }
    return AllocCodecInfo(codec.uscParams) == 0 && GetCodecInfo(codec.uscParams) == 0;
}

}  // namespace

bool QVXAudioFileAMRTranscode::OpenForWrite(const char* name)
{
    if (m_transCoding == kLinearPcmCoding || m_transFrameBytes == 0) {
        // Nothing here encodes PCM frames into blocks of their own.
        QVX_ERR("Writing audio coding %u through the transcoder is not supported", m_transCoding);
        return false;
    }
    m_file = std::fopen(name, "wb");
    if (m_file == nullptr || fseeko(m_file, 0, SEEK_SET) != 0)
        return false;
    // Blocks of a few dozen bytes each: through a large buffer they cost few writes.
    UseLargeBuffer(m_file, m_fileBuffer);
    m_fileSize = 0;
    const bool ok = SetUpWriteCodecs();
    if (!ok) {
        // No file is left behind that holds headers and no frames.
        ReleaseFile();
        std::remove(name);
        FreeCodecs();
    }
    return ok;
}

bool QVXAudioFileAMRTranscode::SetUpWriteCodecs()
{
    m_AMRCodec.formatTag = m_AMRCodec.vad != 0 ? 0x7295 : 0x7294;
    if (!LoadTranscodeCodec(m_transCodec) || !LoadTranscodeCodec(m_AMRCodec)) {
        QVX_DBG2("Cannot find format description for transcoder codec.");
        QVX_ERR("Cannot find the %s codec for audio coding %u", m_transCodec.codecName, m_transCoding);
        return false;
    }
    const UscCodecInfo& trans = *m_transCodec.uscParams.pInfo;
    QVX_DBG2("m_AMRCodec.uscParams.pInfo->params.framesize: %d",
             static_cast<int>(m_AMRCodec.uscParams.pInfo->params.framesize));
    QVX_DBG2("m_transCodec.uscParams.pInfo->params.framesize: %d", static_cast<int>(trans.params.framesize));
    QVX_DBG2("uscParams.pInfo.maxbitsize: %d", static_cast<int>(trans.maxbitsize));
    QVX_DBG2("uscParams.pInfo.nRates: %d", static_cast<int>(trans.nRates));
    for (uint32_t i = 0; i < trans.nRates; ++i)
        QVX_DBG2("Rate[%d]: %d", static_cast<int>(i), static_cast<int>(trans.rates[i]));
    QVX_DBG2("bytes_per_sample*8: %d", static_cast<int>(m_bytesPerSample * 8));
    QVX_DBG2("Bits per sample %d for the %s codec", static_cast<int>(trans.pcmType.bitsPerSample),
             m_transCodec.codecName);
    QVX_DBG2("Sample frequency: %d", static_cast<int>(trans.pcmType.sampleFrequency));
    QVX_DBG2("Law: %d", static_cast<int>(trans.params.law));

    m_propHeader = PROP_Header_Info{};
    m_propHeader.SetFileType(PROP_Header_Info::kAudioType);
    m_propHeader.Version = m_version;
    m_propHeader.Size = AudioHeaderSize(m_version);
    AUD_Codec_Header& codec = m_audHeaders.codecHeader;
    codec.Size = AUD_Codec_Header::kSize;
    codec.Coding = m_transCoding;
    codec.SampleRate = AudioHzToRateCode(trans.pcmType.sampleFrequency);
    codec.BitsPerSample = trans.pcmType.bitsPerSample;
    const bool written = QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
        WriteHeaders();
        QVX_DBG("Wrote File Header now at: %d", static_cast<int>(TellFile(m_file)));
        return true;
    });
    if (!written)
        return false;

    SetDecoderParams(m_AMRCodec.uscParams, m_bitRate, m_AMRCodec.vad);
    SetEncoderParams(m_transCodec.uscParams, m_transBitRate, m_transCodec.vad);
    if (AllocCodec(m_AMRCodec.uscParams) != 0)
        return false;
    if (AllocCodec(m_transCodec.uscParams) != 0) {
        QVX_DBG2("Failed to allocate transcoded");
        return false;
    }
    return InitCodec(m_AMRCodec.uscParams) == 0 && InitCodec(m_transCodec.uscParams) == 0;
}

bool QVXAudioFileAMRTranscode::PutNextAudioFrame(uint8_t* pFrameStart, uint32_t nCurrentFrameLen, double, uint32_t,
                                                 uint32_t)
{
    if (!m_writeMode)
        return true;
    if (m_file == nullptr || !m_transCodec.uscParams.handle)
        return false;
    const uint32_t pcmFrame = m_transCodec.uscParams.pInfo->params.framesize;
    if (nCurrentFrameLen > 0) {
        uint32_t consumed = 0, produced = 0;
        if (pFrameStart == nullptr ||
            ProcessOneFrame(m_AMRCodec.uscParams, pFrameStart, nCurrentFrameLen, m_writePcm + m_writeLineBufSz,
                            kWriterPcmSize - m_writeLineBufSz, &consumed, &produced) != 0) {
            QVX_DBG2("WO");
            return false;
        }
        QVX_DBG2("DECODE: Infrmlen: %d frmlen: %d.  %s requires framesize: %d", static_cast<int>(produced),
                 static_cast<int>(consumed), m_transCodec.codecName, static_cast<int>(pcmFrame));
        m_writeLineBufSz += produced;
        if (m_writeLineBufSz < pcmFrame)
            return true;
    }
    const bool flush = nCurrentFrameLen == 0;
    if (flush && m_writeLineBufSz > 0 && m_writeLineBufSz < pcmFrame) {
        std::memset(m_writePcm + m_writeLineBufSz, 0, pcmFrame - m_writeLineBufSz);
        m_writeLineBufSz = pcmFrame;
    }
    if (!EncodeHeldPcm(flush))
        return false;
    QVX_DBG2("<<======= (Frame: %d)", static_cast<int>(m_frameCount));
    return true;
}

bool QVXAudioFileAMRTranscode::EncodeHeldPcm(bool flush)
{
    const uint32_t pcmFrame = m_transCodec.uscParams.pInfo->params.framesize;
    while (m_writeLineBufSz >= pcmFrame) {
        QVX_DBG2("Encoding frame bytes:%d bitrate:%d", static_cast<int>(pcmFrame), static_cast<int>(m_transBitRate));
        UscPcmStream pcm{m_writePcm, static_cast<int32_t>(pcmFrame), {}, m_transBitRate, 0};
        UscBitstream bits{m_outBuffer + m_bytesOut, 0, 0, m_transBitRate, kSampleBufferSize - m_bytesOut};
        const int32_t used = EncodeFrame(m_transCodec.uscParams, pcm, bits);
        QVX_DBG2("ENCODE: FrmDataLen: %d", static_cast<int>(used));
        if (used < 0)
            return false;
        QVX_DBG2("out->frametype = %d", static_cast<int>(bits.frametype));
        QVX_DBG2("ENCODE: frmlen of output: %d", static_cast<int>(bits.nbytes));
        m_bytesOut += static_cast<uint32_t>(bits.nbytes);
        QVX_DBG2("==> m_curLineBufSz is: %d bytes", static_cast<int>(m_writeLineBufSz));
        m_writeLineBufSz -= pcmFrame;
        std::memmove(m_writePcm, m_writePcm + pcmFrame, m_writeLineBufSz);
        QVX_DBG2("reduced to: %d bytes", static_cast<int>(m_writeLineBufSz));
        if (m_bytesOut >= m_blockBytes || (flush && m_writeLineBufSz == 0)) {
            if (!PrepareFrameHeader(m_bytesOut))
                return false;
        }
    }
    // Coded bytes of a block cut short by the end are stored too.
    if (flush && m_bytesOut > 0 && !PrepareFrameHeader(m_bytesOut))
        return false;
    if (m_writeLineBufSz > 0)
        QVX_DBG2("ENCODE: Shifted %d bytes", static_cast<int>(m_writeLineBufSz));
    return true;
}

bool QVXAudioFileAMRTranscode::PrepareFrameHeader(uint32_t storedBytes)
{
    if (storedBytes >= kMaxFrameSize)
        QVX_THROW("Audio Frame %d: Framesize of %d exceeds maximum frame size of %d", static_cast<int>(m_frameCount),
                  static_cast<int>(storedBytes), static_cast<int>(kMaxFrameSize));
    QVX_DBG2("BytesOut is %d New header next time for frame: %d", static_cast<int>(storedBytes),
             static_cast<int>(m_frameCount + 1));
    const uint32_t ms = m_framesPerBlock * m_frameDurationMs * m_blockCounter++;
    const uint32_t ticks = (ms - m_firstaudioTime) * (m_sampleRate / 1000);
    QVX_DBG2("--->>> m_CoderType = %d", static_cast<int>(m_CoderType));
    AUD_AudFrame_Native& header = m_frmHdrs.frameHeader;
    header.CoderType = m_CoderType;
    header.TimeStamp = ticks;
    header.RefLocalTime = ticks;
    header.SeqNo = static_cast<uint16_t>(m_sequence++);
    header.m = 0;
    header.Size = AudioFrameSizeFromPayload(m_version, storedBytes);
    m_frmHdrs.ExtDataSize = 0;
    QVX_DBG2(" m_frmHdrs.frameHeader.CoderType: %d", static_cast<int>(header.CoderType));
    QVX_DBG2("\tm_frmHdrs.frameHeader.SeqNo: %d", static_cast<int>(header.SeqNo));
    QVX_DBG2("\tm_frmHdrs.frameHeader.m: %d", static_cast<int>(header.m));
    QVX_DBG2("\tm_frmHdrs.frameHeader.TimeStamp: %d", static_cast<int>(header.TimeStamp));
    QVX_DBG2("\tm_frmHdrs.frameHeader.RefLocalTime: %d", static_cast<int>(header.RefLocalTime));
    QVX_DBG2("\tm_frmHdrs.frameHeader.Size: %d", static_cast<int>(header.Size));
    const off_t pos = ftello(m_file);
    if (pos < 0 || pos > INT32_MAX)
        return false;
    m_headerPos = static_cast<int32_t>(pos);
    if (m_version >= 9 && m_frameCount % kAudioIndexInterval == 0)
        AddIndexEntry(static_cast<uint32_t>(m_headerPos), ticks, m_frameCount + 1);
    WriteFrameHeader();
    if (std::fwrite(m_outBuffer, 1, storedBytes, m_file) != storedBytes)
        return false;
    ++m_frameCount;
    m_bytesOut = 0;
    return true;
}
