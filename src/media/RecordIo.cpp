#include "media/RecordIo.h"

#include "core/SimpleException.h"

void FileRecordSource::Skip(uint32_t n, const char* what)
{
    if (fseeko(file, static_cast<off_t>(n), SEEK_CUR) != 0)
        QVX_THROW("Unable to skip %u bytes of %s", n, what);
}

void WritePadding(std::FILE* file, uint32_t n, const char* refusal)
{
    if (n > kMaxPadBytes)
        QVX_THROW("%s: %d", refusal, static_cast<int>(n));
    static constexpr uint8_t kZeros[kMaxPadBytes] = {};
    WriteExact(file, kZeros, n);
}
