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
    fs::path path(m_target);
    fs::path folder = path.parent_path();
    std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0)
        QVX_THROW("Unable to create a temporary file for %s", m_target.c_str());
    // mkstemp makes the file private; the output gets the mode a plain
    // fopen would have given it.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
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
    if (std::rename(m_temp.c_str(), m_target.c_str()) != 0)
        return false;
    m_committed = true;
    return true;
}
