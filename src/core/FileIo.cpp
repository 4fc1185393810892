#include "core/FileIo.h"

#include <filesystem>
#include <system_error>

#include "core/SimpleException.h"

void ReadExact(std::FILE* file, void* buffer, size_t size)
{
    if (size != 0 && std::fread(buffer, 1, size, file) != size)
        QVX_THROW("Unable to read %d bytes from file", static_cast<int>(size));
}

void WriteExact(std::FILE* file, const void* buffer, size_t size)
{
    if (size != 0 && std::fwrite(buffer, 1, size, file) != size)
        QVX_THROW("Unable to write %d bytes to file", static_cast<int>(size));
}

uint64_t TellFile(std::FILE* file)
{
    off_t pos = ftello(file);
    if (pos < 0)
        QVX_THROW("Unable to tell the file position");
    return static_cast<uint64_t>(pos);
}

void SeekFile(std::FILE* file, uint64_t offset)
{
    if (offset > static_cast<uint64_t>(INT64_MAX) || fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0)
        QVX_THROW("Unable to seek to offset %llu", static_cast<unsigned long long>(offset));
}

bool SameFile(const std::string& a, const std::string& b)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec))
        return fs::equivalent(a, b, ec);
    // weakly_canonical leaves a relative name with no existing part as it is,
    // so "a" and "./a" would differ: make both absolute first.
    auto normal = [&ec](const std::string& name) { return fs::weakly_canonical(fs::absolute(name, ec), ec); };
    return normal(a) == normal(b);
}

void RefuseSameFile(const std::string& output, const std::string& input)
{
    if (SameFile(output, input))
        QVX_THROW("Output file %s is the same file as input file %s", output.c_str(), input.c_str());
}

std::FILE* OpenAndMeasure(const char* name, uint64_t* sizeOut, std::vector<char>* buffer)
{
    FilePtr file(std::fopen(name, "rb"));
    if (!file)
        QVX_THROW("Unable to open file: %s for reading.", name);
    if (buffer != nullptr)
        UseLargeBuffer(file.get(), *buffer);
    if (fseeko(file.get(), 0, SEEK_END) != 0)
        QVX_THROW("Unable to seek to end of file.");
    const off_t size = ftello(file.get());
    if (size < 0)
        QVX_THROW("Invalid file size");
    if (fseeko(file.get(), 0, SEEK_SET) != 0)
        QVX_THROW("Unable to seek to start of file");
    *sizeOut = static_cast<uint64_t>(size);
    return file.release();
}

void UseLargeBuffer(std::FILE* file, std::vector<char>& buffer)
{
    buffer.resize(kLargeFileBuffer);
    std::setvbuf(file, buffer.data(), _IOFBF, buffer.size());
    // stdio forgets a fresh file's position until it is first seeked, and
    // until then every ftello asks the kernel: one seek where it stands
    // lets it count the position itself. A file that cannot seek (a pipe)
    // just keeps asking.
    (void)fseeko(file, 0, SEEK_CUR);
}
