#include "media/audio/QVXAudioFileLin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "media/audio/AmrHintSample.h"

QVXAudioFileLin::QVXAudioFileLin()
    : m_amrBuffer(new uint8_t[kAmrBufferSize]()), m_pcmBuffer(new uint8_t[kPcmBufferSize]())
{
    SetCodecName(m_codec, "IPP_GSMAMR");
}

bool QVXAudioFileLin::InitializeCodec(bool writeMode, uint32_t bitRate, bool vad, const char* codecName)
{
    m_writeMode = writeMode;
    m_bitRate = bitRate;
    SetCodecName(m_codec, codecName);
    m_codec.vad = vad ? 1 : 0;
    return true;
}

void QVXAudioFileLin::CloseFile()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
    FreeCodec(m_codec.uscParams);
}

bool QVXAudioFileLin::Open(const char* name)
{
    if (name == nullptr)
        return false;
    m_fileName = name;
    m_linFrames = 0;
    if (m_writeMode) {
        m_file = std::fopen(name, "wb");
        if (m_file == nullptr)
            return false;
        m_fileSize = 0;
    } else {
        // A file that cannot be opened is the caller's to report, as it is
        // for the writer.
        m_file = QVX_CATCH_BOUNDARY(static_cast<std::FILE*>(nullptr), LogLevel::kDebug, LogLevel::kDebug,
                                    [&] { return OpenFileForRead(name, &m_fileSize); });
        if (m_file == nullptr)
            return false;
    }
    if (!Rewind() || !SetUpCodec()) {
        CloseFile();
        return false;
    }
    return true;
}

bool QVXAudioFileLin::SetUpCodec()
{
    if (m_writeMode) {
        m_codec.formatTag = m_codec.vad != 0 ? 0x7295 : 0x7294;
        if (GetCodecParamsByFormat(m_codec, UscQuery::kNameByFormat) != 0) {
            std::printf("Cannot find format description.\n");
            std::fflush(stdout);
            return false;
        }
    }
    if (LoadCodecByName(m_codec) != 0) {
        std::printf("Cannot find %s codec.\n", m_codec.codecName);
        std::fflush(stdout);
        return false;
    }
    if (AllocCodecInfo(m_codec.uscParams) != 0 || GetCodecInfo(m_codec.uscParams) != 0)
        return false;
    if (!m_writeMode) {
        if (GetCodecParamsByFormat(m_codec, UscQuery::kFormatByName) != 0) {
            std::printf("Cannot find %s codec format description.\n", m_codec.codecName);
            std::fflush(stdout);
            return false;
        }
        const uint32_t bits = m_codec.uscParams.pInfo->pcmType.bitsPerSample;
        if (m_bytesPerSample * 8 != bits) {
            std::printf("Bits per sample must be %d for the %s codec\n", static_cast<int>(bits), m_codec.codecName);
            std::fflush(stdout);
            return false;
        }
        SetEncoderParams(m_codec.uscParams, m_bitRate, m_codec.vad);
    } else {
        SetDecoderParams(m_codec.uscParams, m_bitRate, m_codec.vad);
    }
    return AllocCodec(m_codec.uscParams) == 0 && InitCodec(m_codec.uscParams) == 0;
}

bool QVXAudioFileLin::Close()
{
    if (m_file == nullptr)
        return true;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    FreeCodec(m_codec.uscParams);
    return closed;
}

bool QVXAudioFileLin::Rewind()
{
    if (m_file == nullptr || fseeko(m_file, 0, SEEK_SET) != 0)
        return false;
    m_linFrames = 0;  // frame times and hint sample numbers start again
    return true;
}

uint32_t QVXAudioFileLin::ScanFrames()
{
    if (m_writeMode || m_fileSize == 0)
        return 0;
    return (m_fileSize - 1) / GetPcmBytes() + 1;
}

bool QVXAudioFileLin::GetNextAudioFrame(uint8_t** data, uint32_t* size, uint8_t* pcm, uint32_t* pcmSize)
{
    if (m_writeMode)
        return true;
    if (m_file == nullptr)
        return false;
    const uint32_t frameBytes = std::min(GetPcmBytes(), kPcmBufferSize);
    const auto got = static_cast<uint32_t>(std::fread(m_pcmBuffer.get(), 1, frameBytes, m_file));
    // The end of the file ends the frames, whatever the caller asks for.
    if (got == 0)
        return false;
    if (data) {
        std::memset(m_pcmBuffer.get() + got, 0, frameBytes - got);
        uint32_t consumed = 0, produced = 0;
        if (ProcessOneFrame(m_codec.uscParams, m_pcmBuffer.get(), frameBytes, m_amrBuffer.get(), kAmrBufferSize,
                            &consumed, &produced) != 0)
            return false;
        *data = m_amrBuffer.get();
        if (size)
            *size = produced;
        BuildAmrHintSample(m_hintSample, kAmrNoModeRequest, m_amrBuffer.get(), produced,
                           static_cast<uint16_t>(m_linFrames + 1), m_linFrames + 1);
    }
    if (pcm) {
        if (pcmSize && *pcmSize >= got) {
            std::memcpy(pcm, m_pcmBuffer.get(), got);
            *pcmSize = got;
        } else {
            QVX_ERR("ERROR: Linear buffer was size: %d needed: %d", static_cast<int>(pcmSize ? *pcmSize : 0),
                    static_cast<int>(got));
        }
    }
    ++m_linFrames;
    return true;
}

bool QVXAudioFileLin::PutNextAudioFrame(uint8_t* pFrameStart, uint32_t nCurrentFrameLen, double, uint32_t, uint32_t)
{
    if (!m_writeMode)
        return true;
    if (m_file == nullptr || pFrameStart == nullptr)
        return false;
    uint32_t consumed = 0, produced = 0;
    if (ProcessOneFrame(m_codec.uscParams, pFrameStart, nCurrentFrameLen, m_pcmBuffer.get(), kPcmBufferSize, &consumed,
                        &produced) != 0)
        return false;
    ++m_linFrames;
    if (produced >= kMaxFrameSize)
        QVX_THROW("Audio Frame %d: Framesize of %d exceeds maximum frame size of %d", static_cast<int>(m_linFrames),
                  static_cast<int>(produced), static_cast<int>(kMaxFrameSize));
    return std::fwrite(m_pcmBuffer.get(), 1, produced, m_file) == produced;
}
