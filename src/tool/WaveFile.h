#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

// true when the host stores numbers most significant byte first.
[[nodiscard]] bool HostIsBigEndian();

// A PCM WAV writer: the 44-byte RIFF/WAVE header goes out when the file is
// opened and again, with the final sizes, when it is closed.
//
//   "RIFF" riffSize(4) "WAVE" "fmt " 16(4) format(2) channels(2) sampleRate(4)
//   byteRate(4) blockAlign(2) bitsPerSample(2) "data" dataSize(4), little-endian
class WaveFile {
public:
    static constexpr uint32_t kHeaderSize = 44;

    WaveFile();
    WaveFile(const WaveFile&) = delete;
    WaveFile& operator=(const WaveFile&) = delete;
    // Closes a file still open; a failure there can only be logged.
    ~WaveFile();

    // Forgets any open file (without finishing its header) and starts a new header.
    void Reset();
    void Open(const char* name, uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample);
    void WriteSamples(const uint8_t* samples, uint32_t byteCount);
    // Rewrites the header with the sizes written and closes the file; a second
    // call, or one on a writer never opened, does nothing.
    void Close();

    bool IsOpen() const { return m_file != nullptr; }
    uint32_t DataSize() const { return m_dataSize; }

private:
    void SerialiseHeader(uint8_t* out) const;
    void AbandonFile();

    std::vector<char> m_buffer;  // of m_file: declared first, so it outlives the file
    std::FILE* m_file = nullptr;
    uint32_t m_riffSize = 0;
    uint16_t m_audioFormat = 1;
    uint16_t m_channels = 0;
    uint32_t m_sampleRate = 0;
    uint32_t m_byteRate = 0;
    uint16_t m_blockAlign = 0;
    uint16_t m_bitsPerSample = 0;
    uint32_t m_dataSize = 0;
    bool m_hostBigEndian = false;
};
