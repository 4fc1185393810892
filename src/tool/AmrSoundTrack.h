#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <span>
#include <string>

#include "core/ReplaceOnCommit.h"
#include "media/audio/QVXAudioFile.h"
#include "tool/SourceTrack.h"

class CommandOptions;
class SampleTableWalk;

// Sets up an audio file for writing and opens it at `path`; messages name
// `fileName`, the output as the user gave it. Throws on failure.
void OpenAudioFileForWrite(QVXAudioFile* file, uint32_t bitRate, uint32_t audioVersion, uint32_t mediaLengthMs,
                           uint32_t transcoderType, const std::string& fileName, const std::string& path);

// The sound half of the 3GP-to-proprietary conversion: splits every sample
// of an AMR-NB or AMR-WB track into its frames (storage format: a
// table-of-contents byte, then the speech bytes of its type) and hands them
// to the audio file of the chosen format, which stores or transcodes them.
// The output is opened as soon as the bit rate is known (from the sample
// entry, else from the first valid frame) and appears under its name only
// once it has been closed whole.
class AmrSoundTrack {
public:
    AmrSoundTrack(const CommandOptions& options, const SourceTrack& track, std::istream& input, uint64_t fileSize);

    void Convert();

    // 1 + the speech bytes of a frame type, or nothing for a type that is
    // not valid for the kind.
    static std::optional<uint32_t> FrameLength(bool wideband, uint32_t type);
    // The rate a first frame of `type` implies; 0xFFFFFFFF for frames that
    // carry no speech (the codec layer then takes its default).
    static uint32_t BitRateOfType(bool wideband, uint32_t type);
    // The rate of the highest mode in a damr mode set (3GPP TS 26.244); 0
    // for an empty set. A set with only bits beyond the kind's modes gives
    // the kind's highest rate.
    static uint32_t ModeSetBitRate(uint32_t modeSet, bool wideband);

private:
    void ReadSampleEntries();
    void RefuseKindMismatch() const;
    void OpenOutput();
    void ConvertSample(SampleTableWalk& walk);
    // The frame at `offset` of `sample`: its type and length, or nothing when
    // its type is invalid or it runs past the sample's end (then warned).
    std::optional<uint32_t> ValidFrame(std::span<const uint8_t> sample, uint32_t offset, uint32_t& type);
    void WarnCorrupted(uint32_t type);

    const CommandOptions& m_options;
    const SourceTrack& m_track;
    std::istream& m_input;
    uint64_t m_fileSize;
    bool m_wideband = false;
    uint32_t m_bitRate = 0;
    uint32_t m_mediaLengthMs = 0;
    uint32_t m_transcoderType = 0;
    bool m_warned = false;
    // Declared before the file so that the file is let go of first.
    std::optional<ReplaceOnCommit> m_output;
    OutputFilePtr<QVXAudioFile> m_file;
};
