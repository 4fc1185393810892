#include "media/QVXFile.h"

#include "core/FileIo.h"
#include "core/Log.h"

QVXFile::~QVXFile() { ReleaseFile(); }

void QVXFile::ReleaseFile()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

bool QVXFile::Open(const char* name)
{
    bool opened = QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
        if (name == nullptr)
            QVX_THROW("NULL supplied for file name");
        m_fileName = name;
        if (m_writeMode)
            OpenForWrite();
        else
            OpenForRead();
        return true;
    });
    // Callers delete an object whose Open failed without closing it: a file
    // whose headers were refused must not stay open behind it.
    if (!opened)
        ReleaseFile();
    return opened;
}

bool QVXFile::Close()
{
    ReleaseFile();
    return true;
}

bool QVXFile::Rewind()
{
    if (m_firstFrameOffset != 0) {
        if (m_file == nullptr || fseeko(m_file, static_cast<off_t>(m_firstFrameOffset), SEEK_SET) != 0)
            return false;
    }
    m_framesRead = 0;
    return true;
}

void QVXFile::OpenForWrite()
{
    // Frames go out record by record: a large buffer makes few writes of them.
    m_file = OpenFileForWrite(m_fileName.c_str(), &m_fileBuffer);
    if (m_file == nullptr)
        QVX_THROW("Unable to open file: %s for writing.", m_fileName.c_str());
}

void QVXFile::OpenForRead()
{
    m_file = OpenFileForRead(m_fileName.c_str(), &m_fileSize, &m_fileBuffer);
    if (m_file == nullptr)
        QVX_THROW("Unable to open file: %s for reading.", m_fileName.c_str());
    ReadHeaders(nullptr);
}

bool QVXFile::ConvertToVersion(const char* destName, uint32_t version, const char* shownName)
{
    if (shownName == nullptr)
        shownName = destName;
    return QVX_CATCH_BOUNDARY(false, LogLevel::kError, LogLevel::kAlways, [&] {
        QVX_DBG("Writing from version %d to %d to %s", static_cast<int>(m_version), static_cast<int>(version),
                shownName != nullptr ? shownName : "(null)");
        if (version == m_version)
            QVX_THROW("Input file is the same version as output file.");
        if (destName == nullptr)
            QVX_THROW("NULL supplied for file name");
        // Opening the output truncates it: it must not be the file being read.
        if (!m_fileName.empty() && SameFile(destName, m_fileName))
            QVX_THROW("Output file %s is the input file", shownName);
        // Records are written one by one: a large buffer makes few writes of them.
        std::vector<char> destBuffer;
        FilePtr dest(OpenFileForWrite(destName, &destBuffer));
        QVX_DBG("Writing file headers");
        WriteFileHeaders(dest.get(), version);
        // The text says audio for video files too; users' logs rely on it.
        QVX_DBG("Writing audio frames");
        WriteFrames(dest.get(), version);
        QVX_DBG("Writing index table");
        WriteIndexTable(dest.get(), version);
        if (version >= 10) {
            QVX_DBG("Updating file info");
            UpdateFileInfo(dest.get(), version);
        }
        // The last bytes reach the disk only here: a failed close has lost them.
        if (std::fclose(dest.release()) != 0)
            QVX_THROW("Unable to write file %s", shownName);
        return true;
    });
}

void QVXFile::WriteOwnPropHeader() { WritePropHeader(m_file, &m_propHeader); }

std::FILE* OpenFileForRead(const char* name, uint32_t* sizeOut, std::vector<char>* buffer, const char* tooLarge)
{
    uint64_t size = 0;
    FilePtr f(OpenAndMeasure(name, &size, buffer));
    if (size > UINT32_MAX) {
        if (tooLarge != nullptr)
            QVX_THROW("%s", tooLarge);
        QVX_THROW("File %s is too large: %llu bytes (the format's offsets end at 4 GiB)", name,
                  static_cast<unsigned long long>(size));
    }
    if (sizeOut != nullptr)
        *sizeOut = static_cast<uint32_t>(size);
    return f.release();
}

std::FILE* OpenFileForWrite(const char* name, std::vector<char>* buffer)
{
    std::FILE* f = std::fopen(name, "wb");
    if (f == nullptr)
        QVX_THROW("Unable to open file: %s for writing.", name);
    if (buffer != nullptr)
        UseLargeBuffer(f, *buffer);
    return f;
}

uint32_t TellOffset32(std::FILE* f) { return Offset32(TellFile(f)); }

uint32_t Offset32(uint64_t pos)
{
    if (pos > UINT32_MAX)
        QVX_THROW("File position %llu is beyond the 4 GiB the format's offsets can hold",
                  static_cast<unsigned long long>(pos));
    return static_cast<uint32_t>(pos);
}

int32_t RoundFrameRate(uint32_t packed)
{
    double rate = double(packed >> 16) + double(packed & 0xFFFF) / 100.0 + 0.5;
    return static_cast<int32_t>(rate);
}
