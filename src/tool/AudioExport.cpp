#include "tool/AudioExport.h"

#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "core/Log.h"
#include "core/OnFailure.h"
#include "core/ReplaceOnCommit.h"
#include "media/FileFactories.h"
#include "media/MediaFormats.h"
#include "media/audio/QVXAudioFile.h"
#include "tool/CommandOptions.h"
#include "tool/WaveFile.h"

namespace {

constexpr uint32_t kPcmBufferSize = 0x1000;

// The export's output: headerless PCM through a stream, or WAV. It is
// written under a temporary name and appears under its own only once
// complete; messages name it as the user did.
class AudioExportOutput {
public:
    AudioExportOutput(uint32_t format, const std::string& name) : m_wav(format == AUDIO_FILE_FORMAT_WAV), m_name(name)
    {
    }

    void Open(uint32_t sampleRate)
    {
        // Creating the temporary is opening the output: its failure is
        // reported as the output kind reports a failed open.
        try {
            m_replace.emplace(m_name);
        } catch (const SimpleException&) {
            FailOpen();
        }
        const std::string& temp = m_replace->TempName();
        if (m_wav) {
            try {
                m_wave.Open(temp.c_str(), 1, sampleRate, 16);
            } catch (const SimpleException&) {
                FailOpen();
            }
            return;
        }
        m_stream.open(temp, std::ios::binary | std::ios::out | std::ios::trunc);
        if (!m_stream.good())
            FailOpen();
    }

    void Write(const uint8_t* pcm, uint32_t size)
    {
        if (m_wav) {
            m_wave.WriteSamples(pcm, size);
            return;
        }
        m_stream.write(reinterpret_cast<const char*>(pcm), size);
        if (!m_stream.good())
            QVX_THROW("Error writing audio to destination file (%s)", m_name.c_str());
    }

    // The last samples reach the disk only here: a close that fails has lost them.
    void Close()
    {
        if (m_wav) {
            m_wave.Close();
            return;
        }
        if (!m_stream.is_open())
            return;
        m_stream.close();
        if (m_stream.fail())
            QVX_THROW("Error writing audio to destination file (%s)", m_name.c_str());
    }

    // After a close that succeeded: the output takes its name.
    void Commit()
    {
        if (m_replace && !m_replace->Commit())
            QVX_THROW("Error writing audio to destination file (%s)", m_name.c_str());
    }

    // After another failure: close what there is, keeping the first error.
    void CloseAfterFailure()
    {
        try {
            Close();
        } catch (const SimpleException& e) {
            if (g_logLevel >= LogLevel::kDebug)
                e.Print("DBG: ");
        }
    }

private:
    [[noreturn]] void FailOpen() const
    {
        if (m_wav)
            QVX_THROW("Unable to open %s", m_name.c_str());
        QVX_THROW("Error opening destination file (%s)", m_name.c_str());
    }

    bool m_wav;
    std::string m_name;
    // Before the writers, so that an uncommitted temporary goes only after they closed it.
    std::optional<ReplaceOnCommit> m_replace;
    std::ofstream m_stream;
    WaveFile m_wave;
};

void Export(CommandOptions& options, AudioExportOutput& output)
{
    const char* source = options.soundFileName.c_str();
    uint32_t transcoderType = 0;
    uint32_t sampleRate = 0;
    std::unique_ptr<QVXAudioFile> file(CreateAudioFile(options.audioFormat, &transcoderType, &sampleRate));
    if (!file)
        QVX_THROW("Error opening source file (%s)- af.get() failed", source);
    if (!file->InitializeCodec(false, 12200, false, "IPP_GSMAMR"))
        QVX_THROW("Error initializing audio codec");
    if (transcoderType != 0 && !file->SetTranscoder(transcoderType, 0))
        QVX_THROW("Error setting transcoder ");
    if (!file->Open(source))
        QVX_THROW("Error opening source file (%s)- afile.Open(%s) failed", source, source);
    const uint32_t frames = file->ScanFrames();
    if (frames == 0)
        QVX_THROW("No audio frames found in file (%s)", source);
    output.Open(sampleRate);
    if (!file->Rewind())
        QVX_THROW("Error rewinding audio file (%s)", source);
    std::vector<uint8_t> pcm(kPcmBufferSize);
    for (uint32_t i = 0; i < frames; ++i) {
        QVX_DBG2("Getting frame==> %d of %d", static_cast<int>(i), static_cast<int>(frames));
        uint8_t* data = nullptr;
        uint32_t size = 0;
        uint32_t pcmSize = kPcmBufferSize;
        if (!file->GetNextAudioFrame(&data, &size, pcm.data(), &pcmSize))
            QVX_THROW("Error processing audio frame (%s)", source);
        // Never write more than the buffer holds, whatever a codec class reports.
        if (pcmSize > kPcmBufferSize)
            QVX_THROW("Error processing audio frame (%s)", source);
        output.Write(pcm.data(), pcmSize);
    }
    if (!file->Close())
        QVX_THROW("Error closing source file (%s)", source);
}

}  // namespace

int ConvertAudioToOtherFormat(CommandOptions& options)
{
    if (options.audioFormat == AUDIO_FILE_FORMAT_VOX) {
        QVX_ERR("Input file is already a linear PCM file\n");
        return -1;
    }
    AudioExportOutput output(options.outputAudioFormat, options.file3gpName);
    QVX_PASS_ON_AS_SIMPLE_EXCEPTION(LogLevel::kDebug, [&] {
        const OnFailure abandon([&] { output.CloseAfterFailure(); });
        Export(options, output);
    });
    output.Close();
    output.Commit();
    return 0;
}
