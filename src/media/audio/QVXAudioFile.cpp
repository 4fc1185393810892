/*
 * Reads and writes the audio file at the level of headers, stored frames and the index table, and
 * converts a file to another version by copying it into a second file. ReadHeaders must run first:
 * it sets the version, the first-frame offset and the frames end that every frame read depends on.
 * A conversion calls WriteFileHeaders, WriteFrames, WriteIndexTable and UpdateFileInfo on the
 * destination in that order. The order matters because the index entries and the media length are
 * gathered while the frames are written.
 */
#include "media/audio/QVXAudioFile.h"

#include "core/FileIo.h"
#include "core/Log.h"
#include "core/OnFailure.h"
#include "media/audio/AudioFileIo.h"

// A file made from scratch takes the version 10 layout until ReadHeaders sets the version from the
// file.
QVXAudioFile::QVXAudioFile() { m_version = 10; }

uint32_t QVXAudioFile::CountFramesByReading()
{
    if (m_writeMode)
        return 0;
    uint32_t count = 0;
    // With every pointer null the reader only advances, and the loop ends at the first frame it
    // cannot hand out.
    while (GetNextAudioFrame(nullptr, nullptr, nullptr, nullptr))
        ++count;
    // The frames handed out are no measure of the file: gaps add repeats or
    // silence, and stored frames of any length are re-cut to 20 ms.
    const uint32_t stored = m_storedFramesRead;
    (void)Rewind();
    QVX_DBG("COUNTED AMR FRAMES: %d", static_cast<int>(count));
    // Reading stops quietly at a cut or damaged frame; the caller goes on
    // with the frames before it, so the loss is said here.
    ReportFrameCount(stored);
    return count;
}

void QVXAudioFile::ReportFrameCount(uint32_t storedFrames) const
{
    if (storedFrames < m_propHeader.nFrames)
        QVX_ERR("Physical count of frames: %d.  Frames reported in audio header: %d", static_cast<int>(storedFrames),
                static_cast<int>(m_propHeader.nFrames));
    else
        QVX_DBG("Physical count of frames: %d.  Frames reported in audio header: %d", static_cast<int>(storedFrames),
                static_cast<int>(m_propHeader.nFrames));
}

uint32_t QVXAudioFile::ScanFrames()
{
    // A finished scan is cached. After a failed scan m_framesScanned stays false, so the next call
    // scans again.
    if (m_framesScanned)
        return m_physicalFrames;
    (void)QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
        ReadAllFrameHeaders();
        return true;
    });
    ReportFrameCount(m_physicalFrames);
    (void)Rewind();
    return m_physicalFrames;
}

uint32_t QVXAudioFile::ReadHeaders(std::FILE* dumpOut)
{
    ReadAudioHeaders(m_file, m_fileSize, &m_propHeader, &m_audHeaders, dumpOut, &m_wideband);
    m_version = m_propHeader.Version;
    m_firstFrameOffset = AudioFirstFrameOffset(m_version, m_propHeader.Size);
    m_coding = m_audHeaders.codecHeader.Coding;
    // Must follow the lines above, since it uses the version and first-frame offset just set.
    // Frame reads are bounded by this value, so they stop at the index table instead of reading it
    // as frames.
    m_framesEnd = AudioFramesEnd(m_version, m_firstFrameOffset, m_audHeaders.indxInfo.offset, m_fileSize);
    return m_firstFrameOffset;
}

void QVXAudioFile::WriteHeaders() { WriteAudioHeaders(m_file, &m_propHeader, &m_audHeaders); }

void QVXAudioFile::WriteOwnIndexTable() { WriteIndexTable(m_file, m_version); }

void QVXAudioFile::WriteFileHeaders(std::FILE* dest, uint32_t version)
{
    // Copies, so the file's own headers keep their version and size; only the destination gets the
    // new values, such as Size 68 for version 10.
    PROP_Header_Info prop = m_propHeader;
    AudioHeaderRecord headers = m_audHeaders;
    prop.Version = version;
    prop.Size = AudioHeaderSize(version);
    WriteAudioHeaders(dest, &prop, &headers);
}

void QVXAudioFile::WriteFrames(std::FILE* dest, uint32_t version)
{
    if (!Rewind())
        QVX_THROW("Unable to rewind file.");
    ClearIndex();
    QVX_DBG("Writing %d audio frames starting at %d", static_cast<int>(m_propHeader.nFrames),
            static_cast<int>(TellFile(dest)));
    uint32_t firstTime = 0;
    uint32_t lastTime = 0;
    QVX_PASS_ON_AS_SIMPLE_EXCEPTION(LogLevel::kDebug, [&] {
        const OnFailure releasePayload([this] { m_payload.reset(); });
        // The header's frame count drives the loop, so a file with fewer stored frames ends in an
        // exception that is passed on to the caller.
        for (uint32_t i = 0; i < m_propHeader.nFrames; ++i) {
            QVX_DBG2("Writing frame %d", static_cast<int>(i + 1));
            // Taken before the frame is written, so an index entry points at that frame's header
            // in the destination.
            const uint32_t position = TellOffset32(dest);
            const uint32_t payload = ReadFrame(nullptr, true);
            QVX_DBG2("Input Frame size: %d  Payload bytes: %d", static_cast<int>(m_frmHdrs.frameHeader.Size),
                     static_cast<int>(payload));
            if (i == 0)
                firstTime = m_frmHdrs.frameHeader.TimeStamp;
            if (i + 1 == m_propHeader.nFrames)
                lastTime = m_frmHdrs.frameHeader.TimeStamp;
            // Every fourth frame from the first is indexed with a 1-based number: frames 0, 4 and
            // 8 get numbers 1, 5 and 9.
            if (version >= 9 && i % kAudioIndexInterval == 0) {
                QVX_DBG2("Storing index info");
                AddIndexEntry(position, m_frmHdrs.frameHeader.TimeStamp, i + 1);
            }
            AudioFrameHeaderRecord out = m_frmHdrs;
            // Recomputed because the header length depends on the target version: a 32-byte
            // payload gives 56 for version 10 and 52 for versions 8 or 9.
            out.frameHeader.Size = AudioFrameSizeFromPayload(version, payload);
            QVX_DBG2("Output FrameSize: %d", static_cast<int>(out.frameHeader.Size));
            WriteAudioFrame(dest, version, &out, m_payload.get());
            m_payload.reset();
        }
    });
    const uint32_t rateCode = m_audHeaders.codecHeader.SampleRate;
    const uint32_t hz = AudioRateCodeToHz(rateCode);
    QVX_DBG("SampleRate: %d  In HZ: %d", static_cast<int>(rateCode), static_cast<int>(hz));
    // Time stamps count samples, so dividing by samples per millisecond gives milliseconds. At
    // rate code 64 (8000 Hz), a span of 16000 gives 2000 ms. An unknown rate code gives 0 Hz and a
    // length of 0.
    m_audHeaders.fileInfo.MediaLengthMs = hz == 0 ? 0 : static_cast<uint32_t>((lastTime - firstTime) / (hz / 1000.0));
}

void QVXAudioFile::ClearIndex() { m_index.clear(); }

void QVXAudioFile::AddIndexEntry(uint32_t offset, uint32_t timestamp, uint32_t number)
{
    m_index.push_back(AUD_Indx{offset, timestamp, number});
}

void QVXAudioFile::WriteIndexInfo(std::FILE* dest, uint32_t tableOffset)
{
    // Overwrites the index info in place in the header, leaving the file position just after it
    // rather than at the end.
    SeekFile(dest, kAudioIndexInfoOffset);
    AUD_Header_IndxInfo info;
    info.nIndex = static_cast<uint32_t>(m_index.size());
    info.offset = tableOffset;
    info.interval = kAudioIndexInterval;
    WriteAudHeaderIndxInfo(dest, &info);
}

void QVXAudioFile::WriteIndexTable(std::FILE* dest, uint32_t version)
{
    if (version < 9)
        return;
    // The table is appended after the last frame. Its offset is taken before the entries are
    // written so the header can point at it.
    if (fseeko(dest, 0, SEEK_END) != 0)
        QVX_THROW("Unable to seek to end of file.");
    const uint32_t tableOffset = TellOffset32(dest);
    for (const AUD_Indx& entry : m_index)
        WriteAudIndx(dest, &entry);
    // Comes last because only now is the table's offset known.
    WriteIndexInfo(dest, tableOffset);
}

void QVXAudioFile::UpdateFileInfo(std::FILE* dest, uint32_t version)
{
    // Only version 10 has the file info record, at 52; it stores the media length computed by
    // WriteFrames.
    if (version < 10)
        return;
    QVX_DBG("Seeking to FileInfo struct at offset %d", static_cast<int>(kAudioFileInfoOffset));
    SeekFile(dest, kAudioFileInfoOffset);
    WriteAudFileInfo(dest, &m_audHeaders.fileInfo);
}

bool QVXAudioFile::InitializeCodec(bool writeMode, uint32_t, bool, const char*)
{
    m_writeMode = writeMode;
    return true;
}

bool QVXAudioFile::GetNextAudioFrame(uint8_t**, uint32_t*, uint8_t*, uint32_t*) { return true; }

bool QVXAudioFile::PutNextAudioFrame(uint8_t*, uint32_t, double, uint32_t, uint32_t) { return true; }

// MediaLengthMs is stored only from version 10, so earlier versions report 0.
uint32_t QVXAudioFile::GetMediaLength() { return m_version >= 10 ? m_audHeaders.fileInfo.MediaLengthMs : 0; }

bool QVXAudioFile::SetTranscoder(uint32_t, uint32_t) { return true; }

uint32_t QVXAudioFile::ReadFrameHeader(std::FILE* dumpOut)
{
    // Bounded by m_framesEnd, so reading stops before the index table.
    return ReadAudioFrameHeader(m_file, m_framesEnd, m_version, &m_frmHdrs, dumpOut, false);
}

uint32_t QVXAudioFile::ReadFrame(std::FILE* dumpOut, bool wantPayload)
{
    uint8_t* buffer = nullptr;
    // Cleared first, so a read that throws leaves no payload from the previous frame.
    m_payload.reset();
    const uint32_t payload = ReadAudioFrame(m_file, m_framesEnd, m_version, &m_frmHdrs, wantPayload ? &buffer : nullptr,
                                            dumpOut, nullptr, false);
    // Takes ownership of the new buffer, which stays null when no payload was asked for or the
    // payload was empty.
    m_payload.reset(buffer);
    return payload;
}

void QVXAudioFile::WriteFrameHeader() { WriteAudioFrameHeader(m_file, m_version, &m_frmHdrs); }

void QVXAudioFile::ReadAllFrameHeaders()
{
    // Counted one frame at a time, so a throw partway leaves the number of frames read whole. Each
    // payload is read and freed at once, so the file moves past every frame.
    m_physicalFrames = 0;
    QVX_DBG("Attempting to read %d frames", static_cast<int>(m_propHeader.nFrames));
    for (uint32_t i = 0; i < m_propHeader.nFrames; ++i) {
        ReadFrame(nullptr, true);
        ++m_physicalFrames;
        m_payload.reset();
    }
    m_framesScanned = true;
}

const std::vector<AUD_Indx>& QVXAudioFile::LoadIndexTable()
{
    // Read as signed, so a count of 2^31 or more is treated like 0: no table.
    const auto count = static_cast<int32_t>(m_audHeaders.indxInfo.nIndex);
    if (count <= 0)
        return m_index;
    const uint32_t offset = m_audHeaders.indxInfo.offset;
    // Checked by division so the test cannot overflow: a 5120-byte file with the table at 5000
    // holds at most 120 / 12 = 10 entries.
    if (offset > m_fileSize || static_cast<uint32_t>(count) > (m_fileSize - offset) / AUD_Indx::kSize)
        QVX_THROW("Index table of %d entries at %u does not fit the file of %u bytes", count, offset, m_fileSize);
    // A failed seek returns the index as it stands, without an error.
    if (fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) != 0)
        return m_index;
    for (int32_t i = 0; i < count; ++i) {
        AUD_Indx entry;
        ReadAudIndx(m_file, &entry, nullptr);
        AddIndexEntry(entry.offset, entry.timestamp, entry.blocknum);
    }
    return m_index;
}
