#pragma once

// Builds proprietary video files byte by byte, independently of the code
// under test, so that readers are checked against the layout itself.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace testvideo {

using Bytes = std::vector<uint8_t>;

inline void PutLe32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void SetLe32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint32_t GetLe32(const Bytes& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

struct Packet {
    Bytes payload;
    uint32_t ts = 0;
    uint32_t word1 = 0x80220000;  // V=2, PT 34
    uint32_t arrival = 0;
    std::optional<uint32_t> packetSize;  // overrides the true size
};

struct Frame {
    std::vector<Packet> packets;
    bool iframe = false;  // flags in versions 9 and 10, and an index entry
    std::optional<uint32_t> frameSize;  // overrides the true size
    std::optional<uint32_t> packetCount;
    std::optional<uint32_t> framePad;  // overrides the stored padding (the bytes stay the true ones)
};

struct FileRecipe {
    uint32_t version = 8;  // as stored: 1 for version 7
    std::string codec = "s263";
    uint32_t startVideo = 0;
    uint32_t startAudio = 0;
    uint32_t padSize = 0;
    std::vector<Frame> frames;
    std::optional<uint32_t> nFrames;
    uint32_t mediaLengthMs = 0;
};

inline uint32_t ConfigSize(const std::string& codec)
{
    if (codec == "s263" || codec == "s263+")
        return 8;
    if (codec == "mp4v")
        return 356;
    if (codec == "s264")
        return 368;
    return 0;
}

inline Bytes Build(const FileRecipe& recipe)
{
    const uint32_t v = recipe.version;
    const uint32_t config = ConfigSize(recipe.codec);
    Bytes b = {'V', 'I', 'D', 'E', 'O', ' ', ' ', ' '};
    PutLe32(b, 0);  // Size, set below
    PutLe32(b, v);
    PutLe32(b, recipe.padSize);
    PutLe32(b, recipe.nFrames.value_or(static_cast<uint32_t>(recipe.frames.size())));
    PutLe32(b, recipe.startVideo);
    PutLe32(b, recipe.startAudio);
    PutLe32(b, 0);  // nIndex
    PutLe32(b, 0);  // IOffset
    char name[8] = {};
    std::memcpy(name, recipe.codec.data(), std::min<size_t>(recipe.codec.size(), 8));
    for (char c : name)
        b.push_back(static_cast<uint8_t>(c));
    PutLe32(b, 15u << 16);  // FrameRate
    PutLe32(b, 64000);      // BitRate
    PutLe32(b, 176);
    PutLe32(b, 144);
    PutLe32(b, config);
    Bytes cfg(config, 0);
    if (config == 8)
        cfg[4] = 10;  // level
    b.insert(b.end(), cfg.begin(), cfg.end());
    if (v >= 10) {
        PutLe32(b, recipe.mediaLengthMs);
        b.resize(b.size() + 12, 0);
    }
    b.resize(b.size() + recipe.padSize, 0);
    SetLe32(b, 8, static_cast<uint32_t>(b.size()));

    const uint32_t packetHeader = v >= 10 ? 20 : 16;
    const uint32_t frameHeader = v == 9 ? 16 : v >= 10 ? 20 : 12;
    std::vector<std::array<uint32_t, 3>> index;
    for (size_t i = 0; i < recipe.frames.size(); ++i) {
        const Frame& f = recipe.frames[i];
        uint32_t body = 0;
        for (const Packet& p : f.packets)
            body += packetHeader + static_cast<uint32_t>(p.payload.size());
        uint32_t size = frameHeader + body;
        uint32_t pad = (4 - size % 4) % 4;
        size += pad;
        if (f.iframe)
            index.push_back({static_cast<uint32_t>(b.size()), f.packets.empty() ? 0 : f.packets[0].ts,
                             static_cast<uint32_t>(i + 1)});
        uint32_t count = f.packetCount.value_or(static_cast<uint32_t>(f.packets.size()));
        PutLe32(b, f.frameSize.value_or(size));
        PutLe32(b, count);
        if (v == 9)
            PutLe32(b, f.iframe ? 1 : 0);
        PutLe32(b, f.framePad.value_or(pad));
        if (v >= 10) {
            PutLe32(b, 4);
            PutLe32(b, f.iframe ? 1 : 0);
        }
        for (const Packet& p : f.packets) {
            PutLe32(b, p.packetSize.value_or(packetHeader + static_cast<uint32_t>(p.payload.size())));
            PutLe32(b, p.arrival);
            PutLe32(b, p.word1);
            PutLe32(b, p.ts);
            if (v >= 10)
                PutLe32(b, 0);
            b.insert(b.end(), p.payload.begin(), p.payload.end());
        }
        b.resize(b.size() + pad, 0);
    }
    if (v >= 9) {
        SetLe32(b, 32, static_cast<uint32_t>(index.size()));
        SetLe32(b, 36, static_cast<uint32_t>(b.size()));
        for (const auto& e : index)
            for (uint32_t x : e)
                PutLe32(b, x);
    }
    return b;
}

// RFC 2190 mode A payloads starting a picture: INTRA or INTER (QCIF).
inline Bytes H263Picture(bool intra, size_t size)
{
    Bytes p = {0x00, 0x40, 0x00, 0x00,  // RFC 2190 mode A header, SBIT 0
               0x00, 0x00, 0x80, 0x02,  // PSC, TR 0, PTYPE bits 1-2
               static_cast<uint8_t>(intra ? 0x08 : 0x0A)};
    p.resize(std::max(size, p.size()), 0x55);
    return p;
}

// A continuation packet: payload header and no picture start code.
inline Bytes H263Slice(size_t size)
{
    Bytes p(size, 0x33);
    p[0] = 0x00;
    return p;
}

// Temporary files of this process, removed when it ends.
struct TempFiles {
    std::vector<std::string> paths;
    ~TempFiles()
    {
        std::error_code ec;
        for (const std::string& path : paths)
            std::filesystem::remove(path, ec);
    }
};
inline TempFiles g_tempFiles;

inline std::string TempPath(const std::string& name)
{
    std::string path =
        (std::filesystem::temp_directory_path() / ("qvx_video_" + std::to_string(getpid()) + "_" + name)).string();
    g_tempFiles.paths.push_back(path);
    return path;
}

inline std::string WriteTemp(const std::string& name, const Bytes& bytes)
{
    std::string path = TempPath(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
}

inline Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// A small H.263 stream: I, P, P, I with a few packets each.
inline std::vector<Frame> SampleFrames()
{
    std::vector<Frame> frames;
    uint32_t seq = 100;
    const size_t sizes[4][3] = {{300, 201, 0}, {97, 0, 0}, {150, 150, 3}, {400, 0, 0}};
    for (int i = 0; i < 4; ++i) {
        Frame f;
        f.iframe = (i == 0 || i == 3);
        for (int j = 0; j < 3 && sizes[i][j] != 0; ++j) {
            Packet p;
            p.payload = j == 0 ? H263Picture(f.iframe, sizes[i][j]) : H263Slice(sizes[i][j]);
            p.ts = 90000 + 6000 * static_cast<uint32_t>(i);
            p.word1 = 0x80220000 | seq++;
            p.arrival = 6000 * static_cast<uint32_t>(i) + static_cast<uint32_t>(j);
            f.packets.push_back(p);
        }
        f.packets.back().word1 |= 0x00800000;  // marker on the last packet
        frames.push_back(f);
    }
    return frames;
}

}  // namespace testvideo
