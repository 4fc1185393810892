#pragma once

#include <string>

// An output that is all or nothing. The writer works on a temporary file in
// the output's own folder (so the final rename stays on one file system and is
// atomic); Commit renames it over the output name. Until then an existing
// file of that name is untouched, and a run that fails or is killed leaves no
// partial output under it: the destructor removes an uncommitted temporary.
//
// An output that exists and is no regular file (a device, a pipe) cannot be
// replaced: it is written in place, as it always was. A symbolic link keeps
// pointing where it did; the file it names is the one replaced.
class ReplaceOnCommit {
public:
    // Creates the temporary file (empty); throws when the folder is not writable.
    explicit ReplaceOnCommit(std::string target);
    ReplaceOnCommit(const ReplaceOnCommit&) = delete;
    ReplaceOnCommit& operator=(const ReplaceOnCommit&) = delete;
    ~ReplaceOnCommit();

    // The name to write to.
    const std::string& TempName() const { return m_temp; }
    // The output's name as the user gave it, for messages.
    const std::string& Target() const { return m_target; }

    // Renames the finished temporary file into place; false when it cannot.
    [[nodiscard]] bool Commit();

private:
    std::string m_target;
    std::string m_replaced;  // the file the rename replaces
    std::string m_temp;
    bool m_committed = false;
};
