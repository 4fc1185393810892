#pragma once

#include <ext/stdio_sync_filebuf.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/FileIo.h"

// An output stream over a stdio file with a large buffer. std::ofstream
// hands every write of 1 KiB or more straight to the system, so a file
// written sample by sample would cost a system call a sample; stdio gathers
// those writes in its buffer as well.
class BufferedOutputFile {
public:
    BufferedOutputFile() = default;
    BufferedOutputFile(const BufferedOutputFile&) = delete;
    BufferedOutputFile& operator=(const BufferedOutputFile&) = delete;

    // Creates or truncates the file; false when it cannot be opened.
    [[nodiscard]] bool Open(const std::string& name);
    std::ostream& Stream() { return m_stream; }
    // Writes what is still buffered and closes the file: false when the
    // stream had failed or a byte did not reach the file.
    [[nodiscard]] bool Close();

private:
    std::vector<char> m_buffer;
    FilePtr m_file;
    std::optional<__gnu_cxx::stdio_sync_filebuf<char>> m_filebuf;
    std::ostream m_stream{nullptr};
};
