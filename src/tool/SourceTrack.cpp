#include "tool/SourceTrack.h"

#include <cmath>
#include <cstdio>

#include "core/SimpleException.h"

uint32_t SourceTrack::MediaLengthMs() const
{
    return CheckedU32(static_cast<double>(mdhd->duration) / static_cast<double>(Timescale()) * 1000.0,
                      "media length");
}

uint32_t CheckedU32(double value, const char* what)
{
    if (!(value >= 0.0 && value < 4294967296.0))
        QVX_THROW("Error: %s of %.0f out of range in source file", what, value);
    return static_cast<uint32_t>(value);
}

void DiscardOutputFile::operator()(QVXFile* file) const
{
    if (file == nullptr)
        return;
    if (file->m_file != nullptr) {
        std::fclose(file->m_file);
        file->m_file = nullptr;
    }
    delete file;
}
