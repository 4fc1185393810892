#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "ScratchFolder.h"
#include "core/ByteOrder.h"

// Builds proprietary audio files byte by byte, independently of the writers
// under test, and reads files back for checks.
namespace audiotest {

struct Frame {
    uint32_t timeStamp = 0;
    std::vector<uint8_t> payload;
    uint32_t coderType = 10;
    uint32_t extSize = 0;  // version 10: extension bytes after the header
};

struct Layout {
    uint32_t version = 10;
    uint32_t coding = 33;
    uint32_t rateCode = 64;
    uint32_t bitsPerSample = 8;
};

inline void Le32(std::vector<uint8_t>& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

inline void Le16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

inline std::vector<uint8_t> Build(const Layout& layout, const std::vector<Frame>& frames)
{
    const uint32_t v = layout.version;
    std::vector<uint8_t> b;
    b.reserve(4096);
    for (char c : std::string("AUDIO   "))
        b.push_back(uint8_t(c));                         // FileType
    Le32(b, v < 9 ? 24 : v == 9 ? 52 : 68);              // Size
    Le32(b, v);                                          // Version
    Le32(b, 0);                                          // PadSize
    Le32(b, uint32_t(frames.size()));                    // nFrames
    Le32(b, 16);                                         // codec header Size
    Le32(b, layout.coding);                              // Coding
    Le32(b, layout.rateCode);                            // SampleRate
    Le32(b, layout.bitsPerSample);                       // BitsPerSample
    if (v >= 9)
        b.insert(b.end(), 12, 0);                        // index info, patched below
    if (v >= 10)
        b.insert(b.end(), 16, 0);                        // file info
    std::vector<std::pair<uint32_t, uint32_t>> index;    // offset, frame
    const uint32_t headerSize = v >= 10 ? 24 : 20;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Frame& f = frames[i];
        if (i % 4 == 0)
            index.emplace_back(uint32_t(b.size()), uint32_t(i));
        Le32(b, headerSize + uint32_t(f.payload.size()));  // Size
        Le32(b, f.coderType);                              // CoderType
        Le32(b, f.timeStamp);                              // TimeStamp
        Le32(b, f.timeStamp);                              // RefLocalTime
        Le16(b, uint16_t(i));                              // SeqNo
        Le16(b, 0);                                        // m
        if (v >= 10) {
            Le32(b, f.extSize);                            // ExtDataSize
            b.insert(b.end(), f.extSize, 0xEE);
        }
        b.insert(b.end(), f.payload.begin(), f.payload.end());
    }
    if (v >= 9) {
        const auto tableOffset = uint32_t(b.size());
        for (auto [offset, n] : index) {
            Le32(b, offset);
            Le32(b, frames[n].timeStamp);
            Le32(b, n + 1);
        }
        StoreLe32(b.data() + 40, uint32_t(index.size()));
        StoreLe32(b.data() + 44, tableOffset);
        StoreLe32(b.data() + 48, 4);
    }
    return b;
}

// A file in a folder of this test process, removed when the process ends.
inline std::filesystem::path Scratch(const std::string& name)
{
    static ScratchFolder folder("qvx_audio_");
    return folder.Path() / name;
}

inline std::string Write(const std::string& name, const std::vector<uint8_t>& bytes)
{
    auto path = Scratch(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

inline std::vector<uint8_t> Read(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// An AMR-NB 12.2 kbit/s frame: table-of-contents byte and 31 bytes.
inline std::vector<uint8_t> AmrFrame(uint8_t fill)
{
    std::vector<uint8_t> f(32, fill);
    f[0] = 0x3C;
    return f;
}

}  // namespace audiotest
