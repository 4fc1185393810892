// libFuzzer target for the proprietary audio file, built with -DQVX_FUZZ=ON
// and run by scripts/fuzz (seeded from tests/data/audio). One input is one
// file, read as the program reads it: the three dumps (-i, -is, -iv), every
// frame through the class the factory makes for the file's coding (a file
// of no known kind is read as headerless linear PCM, as -d2 does), once with
// its PCM and once as the 3GP conversion takes it, and the file rewritten in
// every version.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <vector>

#include "../MediaFuzzInput.h"
#include "media/FileFactories.h"
#include "media/MediaFormats.h"
#include "media/PROP_Header_Info.h"
#include "media/audio/AudioFileIo.h"
#include "media/audio/QVXAudioFile.h"
#include "tool/InfoRip.h"
#include "tool/QvxconvUtil.h"
#include "tool/VersionConversion.h"

namespace {

constexpr uint32_t kPcmCapacity = 0x1000;

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

void ReadFrames(QVXAudioFile& file, uint32_t frames, bool withPcm)
{
    std::vector<uint8_t> pcm(kPcmCapacity);
    for (uint32_t i = 0; i < frames; ++i) {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        uint32_t pcmSize = kPcmCapacity;
        if (!file.GetNextAudioFrame(&data, &size, withPcm ? pcm.data() : nullptr, &pcmSize))
            return;
        Check(!withPcm || pcmSize <= kPcmCapacity);
        std::ostringstream hint;
        file.GetHintSample()->Write(hint);
    }
}

void ReadEveryFrame(const std::string& name, uint32_t format)
{
    uint32_t transcoderType = 0;
    uint32_t sampleRate = 0;
    std::unique_ptr<QVXAudioFile> file(CreateAudioFile(format, &transcoderType, &sampleRate));
    if (!file || !file->InitializeCodec(false, 12200, false, "IPP_GSMAMR"))
        return;
    if (transcoderType != 0 && !file->SetTranscoder(transcoderType, 0))
        return;
    if (file->Open(name.c_str())) {
        const uint32_t frames = file->ScanFrames();
        if (file->Rewind())
            ReadFrames(*file, frames, true);
        if (file->Rewind())
            ReadFrames(*file, frames, false);
    }
    file->Close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MediaFuzzInput input(data, size);
    const std::string name = input.Path();
    for (uint32_t mode : {0u, 1u, 2u})
        Refusable([&] { DumpAudioFileByName(name.c_str(), input.Output("dump.txt").c_str(), mode); });

    uint32_t kind = PROP_FILE_NEITHER;
    uint32_t coding = 0;
    bool identified = false;
    Refusable([&] {
        IdentifyProprietaryFile(name.c_str(), kind, coding);
        identified = true;
    });
    if (!identified || kind == PROP_FILE_VIDEO)
        return 0;
    uint32_t format = AUDIO_FILE_FORMAT_VOX;
    if (kind == PROP_FILE_AUDIO) {
        format = 0;
        Refusable([&] { format = AudioFormatFromCoding(coding); });
    }
    ReadEveryFrame(name, format);
    if (kind == PROP_FILE_AUDIO) {
        for (uint32_t version : {8u, 9u, 10u})
            Refusable([&] { ConvertAudioVersion(version, name, input.Output("converted.qvx")); });
    }
    return 0;
}
