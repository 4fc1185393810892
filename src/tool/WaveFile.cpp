#include "tool/WaveFile.h"

#include <bit>
#include <cstring>

#include "core/ByteOrder.h"
#include "core/FileIo.h"
#include "core/Log.h"

namespace {

constexpr uint32_t kFmtSize = 16;
// The RIFF size field counts everything after itself: the header's other 36 bytes and the data.
constexpr uint32_t kRiffOverhead = WaveFile::kHeaderSize - 8;

}  // namespace

bool HostIsBigEndian() { return std::endian::native == std::endian::big; }

WaveFile::WaveFile() { Reset(); }

WaveFile::~WaveFile()
{
    (void)QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [this] {
        Close();
        return true;
    });
}

void WaveFile::AbandonFile()
{
    if (m_file != nullptr)
        std::fclose(m_file);
    m_file = nullptr;
}

void WaveFile::Reset()
{
    m_hostBigEndian = HostIsBigEndian();
    AbandonFile();
    m_riffSize = 0;
    m_audioFormat = 1;  // PCM
    m_channels = 0;
    m_sampleRate = 0;
    m_byteRate = 0;
    m_blockAlign = 0;
    m_bitsPerSample = 0;
    m_dataSize = 0;
}

void WaveFile::SerialiseHeader(uint8_t* p) const
{
    std::memcpy(p + 0, "RIFF", 4);          // chunk id
    StoreLe32(p + 4, m_riffSize);           // RIFF size
    std::memcpy(p + 8, "WAVE", 4);          // format
    std::memcpy(p + 12, "fmt ", 4);         // sub-chunk id
    StoreLe32(p + 16, kFmtSize);            // fmt size
    StoreLe16(p + 20, m_audioFormat);       // audio format
    StoreLe16(p + 22, m_channels);          // channels
    StoreLe32(p + 24, m_sampleRate);        // sample rate
    StoreLe32(p + 28, m_byteRate);          // byte rate
    StoreLe16(p + 32, m_blockAlign);        // block align
    StoreLe16(p + 34, m_bitsPerSample);     // bits per sample
    std::memcpy(p + 36, "data", 4);         // sub-chunk id
    StoreLe32(p + 40, m_dataSize);          // data size
}

void WaveFile::Open(const char* name, uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample)
{
    Reset();
    // WriteSamples counts whole samples: a width below one byte would divide by zero there.
    if (bitsPerSample == 0 || bitsPerSample % 8 != 0)
        QVX_THROW("Unsupported bits per sample: %d", static_cast<int>(bitsPerSample));
    m_file = std::fopen(name, "wb");
    if (m_file == nullptr)
        QVX_THROW("Unable to open %s", name);
    // Samples come a frame at a time: a large buffer writes them in few pieces.
    UseLargeBuffer(m_file, m_buffer);
    m_channels = channels;
    m_bitsPerSample = bitsPerSample;
    m_blockAlign = static_cast<uint16_t>(channels * bitsPerSample / 8);
    m_sampleRate = sampleRate;
    m_byteRate = uint32_t{m_blockAlign} * sampleRate;
    m_dataSize = 0;
    uint8_t header[kHeaderSize];
    SerialiseHeader(header);
    if (std::fwrite(header, kHeaderSize, 1, m_file) != 1)
        QVX_THROW("Unable to write %d bytes to file", static_cast<int>(kHeaderSize));
}

void WaveFile::WriteSamples(const uint8_t* samples, uint32_t byteCount)
{
    if (m_file == nullptr)
        QVX_THROW("File is not open");
    uint32_t sampleBytes = m_bitsPerSample / 8u;
    uint32_t count = byteCount / sampleBytes;
    QVX_DBG2("Writing %d samples: %d bytes at %d BitsPerSample\n", static_cast<int>(count),
             static_cast<int>(byteCount), static_cast<int>(m_bitsPerSample));
    // The header's 32-bit sizes cannot describe more; stop before they would wrap.
    if (uint64_t{m_dataSize} + uint64_t{count} * sampleBytes > UINT32_MAX - kRiffOverhead)
        QVX_THROW("Unable to write %d samples: %d bytes at %d BitsPerSample", static_cast<int>(count),
                  static_cast<int>(byteCount), static_cast<int>(m_bitsPerSample));
    size_t written = count == 0 ? 0 : std::fwrite(samples, sampleBytes, count, m_file);
    // Only what reached the file counts, so a header rewritten after a
    // failure still describes the samples that are really there.
    m_dataSize += static_cast<uint32_t>(written) * sampleBytes;
    if (written < count)
        QVX_THROW("Unable to write %d samples: %d bytes at %d BitsPerSample", static_cast<int>(count),
                  static_cast<int>(byteCount), static_cast<int>(m_bitsPerSample));
}

void WaveFile::Close()
{
    if (m_file == nullptr)
        return;
    m_riffSize = m_dataSize + kRiffOverhead;
    QVX_DBG("Filesize: %d  DataBytes: %d\n", static_cast<int>(m_riffSize), static_cast<int>(m_dataSize));
    // The header is serialised little-endian whatever the host, so there is nothing to swap.
    if (m_hostBigEndian)
        QVX_DBG("Converting to little-endian\n");
    uint8_t header[kHeaderSize];
    SerialiseHeader(header);
    // Seeking flushes the samples still buffered and closing flushes the
    // header: either failing leaves a short or stale file, so both count as
    // a failed write. The handle is given up whatever happens.
    bool ok = std::fseek(m_file, 0, SEEK_SET) == 0 && std::fwrite(header, kHeaderSize, 1, m_file) == 1;
    ok = std::fclose(m_file) == 0 && ok;
    m_file = nullptr;
    if (!ok)
        QVX_THROW("Unable to write %d bytes to file", static_cast<int>(kHeaderSize));
}
