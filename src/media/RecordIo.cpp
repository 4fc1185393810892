#include "media/RecordIo.h"

#include "core/SimpleException.h"

void FileRecordSource::Skip(uint32_t n, const char* what)
{
    if (fseeko(file, static_cast<off_t>(n), SEEK_CUR) != 0)
        QVX_THROW("Unable to skip %u bytes of %s", n, what);
}
