#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "media/CHintSample.h"
#include "media/PROP_Header_Info.h"

// Abstract base of the proprietary audio and video files. One object serves
// one file, read or written. Close finishes the file (a writer's Close writes
// its final headers and index); the destructor only closes what is still
// open, so an object abandoned after a failure leaves no file open.
//
// Data members are public: the conversions read and set several of them
// directly, and the codec classes fill them.
class QVXFile {
public:
    QVXFile() = default;
    QVXFile(const QVXFile&) = delete;
    QVXFile& operator=(const QVXFile&) = delete;
    virtual ~QVXFile();

    // Opens for writing when m_writeMode is set, else for reading (headers
    // read). Reports failure by its result after printing the error.
    [[nodiscard]] virtual bool Open(const char* name);
    [[nodiscard]] virtual bool Close();
    // Back to the first frame; false when the seek fails.
    [[nodiscard]] virtual bool Rewind();
    virtual uint32_t ScanFrames() = 0;
    // Reads the headers from the current position; dumps them when dumpOut is given.
    virtual uint32_t ReadHeaders(std::FILE* dumpOut) = 0;
    virtual void WriteHeaders() = 0;
    // Writes a copy of the file in another version to destName: headers,
    // frames, index table and, from version 10, the file information.
    // Reports failure by its result after printing the error; messages name
    // shownName when given (the user's name for a temporary destName).
    [[nodiscard]] virtual bool ConvertToVersion(const char* destName, uint32_t version,
                                                const char* shownName = nullptr);
    virtual void WriteOwnIndexTable() = 0;
    virtual void SetVersion(uint32_t version) { m_version = version; }
    virtual uint32_t GetVersion() { return m_version; }
    virtual CHintSample* GetHintSample() { return &m_hintSample; }
    virtual void WriteFileHeaders(std::FILE* dest, uint32_t version) = 0;
    virtual void WriteFrames(std::FILE* dest, uint32_t version) = 0;
    virtual void ClearIndex() = 0;
    virtual void AddIndexEntry(uint32_t offset, uint32_t timestamp, uint32_t number) = 0;
    virtual void WriteIndexInfo(std::FILE* dest, uint32_t tableOffset) = 0;
    // The steps of ConvertToVersion after the frames; nothing here.
    virtual void WriteIndexTable(std::FILE*, uint32_t) {}
    virtual void UpdateFileInfo(std::FILE*, uint32_t) {}
    virtual void OpenForWrite();
    virtual void OpenForRead();

    // Writes m_propHeader at the current position of m_file.
    void WriteOwnPropHeader();
    // Closes m_file as it is, finishing nothing: for a file given up after a failure.
    void ReleaseFile();

    std::FILE* m_file = nullptr;
    uint32_t m_firstFrameOffset = 0;
    std::string m_fileName;
    uint32_t m_version = 0;
    bool m_writeMode = false;
    bool m_framesScanned = false;
    uint32_t m_physicalFrames = 0;  // frames counted by the last scan
    uint32_t m_fileSize = 0;        // of a file opened for reading
    uint32_t m_framesRead = 0;      // since the last rewind
    uint32_t m_frameCount = 0;      // frames handed out or stored so far
    PROP_Header_Info m_propHeader;
    CHintSample m_hintSample;
    std::vector<char> m_fileBuffer;  // of m_file, read or written: outlives it, see ~QVXFile
};

// Opens name for reading ("rb") and measures it. Every offset of the formats
// is 32 bits, so a file of 4 GiB or more is refused, in the words of
// tooLarge when given. With a buffer, reads go through it (see OpenAndMeasure).
std::FILE* OpenFileForRead(const char* name, uint32_t* sizeOut, std::vector<char>* buffer = nullptr,
                           const char* tooLarge = nullptr);
// Opens name for writing ("wb"), creating or truncating it; with a buffer,
// writes go through it, which must outlive the file.
std::FILE* OpenFileForWrite(const char* name, std::vector<char>* buffer = nullptr);
// The current position as a format offset: refused at 4 GiB or more, where
// the 32-bit offset fields of the headers and index could not hold it.
uint32_t TellOffset32(std::FILE* f);
// A position as a format offset, refused in the same words.
uint32_t Offset32(uint64_t pos);
// A frame rate packed as whole frames << 16 | hundredths, rounded to whole frames.
int32_t RoundFrameRate(uint32_t packed);
