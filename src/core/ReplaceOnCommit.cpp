#include "core/ReplaceOnCommit.h"

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/SimpleException.h"

ReplaceOnCommit::ReplaceOnCommit(std::string target) : m_target(std::move(target))
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(m_target, ec);
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        m_temp = m_target;
        m_committed = true;
        return;
    }
    fs::path path(m_target);
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        const fs::path real = fs::weakly_canonical(path, ec);
        if (!ec)
            path = real;
    }
    m_replaced = path.string();
    std::string pattern = (path.parent_path() / ("." + path.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0)
        QVX_THROW("Unable to create a temporary file for %s", m_target.c_str());
    // mkstemp makes the file private; the output gets the mode the file it
    // replaces had, or else the one a plain fopen would have given it.
    mode_t mask = umask(0);
    umask(mask);
    mode_t mode = 0666 & ~mask;
    struct stat existing;
    if (stat(m_replaced.c_str(), &existing) == 0)
        mode = existing.st_mode & 07777;
    fchmod(fd, mode);
    close(fd);
    m_temp.assign(name.data());
}

ReplaceOnCommit::~ReplaceOnCommit()
{
    if (!m_committed)
        std::remove(m_temp.c_str());
}

bool ReplaceOnCommit::Commit()
{
    if (m_committed)
        return true;
    if (std::rename(m_temp.c_str(), m_replaced.c_str()) != 0)
        return false;
    m_committed = true;
    return true;
}
