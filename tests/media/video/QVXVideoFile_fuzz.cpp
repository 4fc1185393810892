// libFuzzer target for the proprietary video file, built with -DQVX_FUZZ=ON
// and run by scripts/fuzz (seeded with the video files of
// tests/data/proprietary, one per codec). One input is one file, read as the
// program reads it: the three dumps (-i, -is, -iv), the rip of its codec's
// stream with and without the frame statistics (-r, -rd), every frame and
// packet through the class the factory makes for its codec with the media and
// hint samples the 3GP conversion takes from them, and the file rewritten in
// every other version.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>

#include "../MediaFuzzInput.h"
#include "media/FileFactories.h"
#include "media/PROP_Header_Info.h"
#include "media/video/QVXVideoFile.h"
#include "media/video/VideoDump.h"
#include "tool/InfoRip.h"
#include "tool/VersionConversion.h"

namespace {

void ReadEveryFrame(const std::string& name, uint32_t codec)
{
    std::unique_ptr<QVXVideoFile> file(CreateVideoFile(codec));
    if (!file)
        file = std::make_unique<QVXVideoFile>();
    if (!file->Initialize(false, nullptr))
        return;
    if (file->Open(name.c_str())) {
        const uint32_t frames = file->ScanFrames();
        file->LoadIndexTable();
        if (file->Rewind()) {
            for (uint32_t i = 0; i < frames && file->BuildHintSample(nullptr, true); ++i) {
                uint8_t* sample = nullptr;
                (void)file->GetFrameData(&sample);
                (void)file->GetElapsedTime();
                std::ostringstream hint;
                file->GetHintSample()->Write(hint);
            }
        }
    }
    file->Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MediaFuzzInput input(data, size);
    const std::string name = input.Path();
    for (uint32_t mode : {VideoDumpMode::kHeaders, VideoDumpMode::kPacketTable, VideoDumpMode::kFullDump,
                          VideoDumpMode::kRip, VideoDumpMode::kRipDetails})
        Refusable([&] { DumpVideoFile(name, input.Output("dump"), mode); });

    uint32_t kind = PROP_FILE_NEITHER;
    uint32_t codec = 0;
    Refusable([&] { IdentifyProprietaryFile(name.c_str(), kind, codec); });
    if (kind != PROP_FILE_VIDEO)
        return 0;
    ReadEveryFrame(name, codec);
    for (uint32_t version : {7u, 8u, 9u, 10u})
        Refusable([&] { ConvertVideoVersion(version, name, input.Output("converted.qvx")); });
    return 0;
}
