#include "core/BufferedOutputFile.h"

bool BufferedOutputFile::Open(const std::string& name)
{
    m_file.reset(std::fopen(name.c_str(), "wb"));
    if (!m_file)
        return false;
    m_buffer.resize(kLargeFileBuffer);
    std::setvbuf(m_file.get(), m_buffer.data(), _IOFBF, m_buffer.size());
    m_filebuf.emplace(m_file.get());
    m_stream.rdbuf(&*m_filebuf);
    return true;
}

bool BufferedOutputFile::Close()
{
    const bool written = m_file != nullptr && m_stream.good();
    m_stream.rdbuf(nullptr);
    m_filebuf.reset();
    const int closed = m_file ? std::fclose(m_file.release()) : 0;
    return written && closed == 0;
}
