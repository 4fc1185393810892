#pragma once

#include <string>

// An output that is all or nothing. The writer works on a temporary file in
// the output's own folder (so the final rename stays on one file system and is
// atomic); Commit renames it over the output name. Until then an existing
// file of that name is untouched, and a run that fails or is killed leaves no
// partial output under it: the destructor removes an uncommitted temporary.
class ReplaceOnCommit {
public:
    // Creates the temporary file (empty); throws when the folder is not writable.
    explicit ReplaceOnCommit(std::string target);
    ReplaceOnCommit(const ReplaceOnCommit&) = delete;
    ReplaceOnCommit& operator=(const ReplaceOnCommit&) = delete;
    ~ReplaceOnCommit();

    // The name to write to.
    const std::string& TempName() const { return m_temp; }
    const std::string& Target() const { return m_target; }

    // Renames the finished temporary file into place; false when it cannot.
    [[nodiscard]] bool Commit();

private:
    std::string m_target;
    std::string m_temp;
    bool m_committed = false;
};
