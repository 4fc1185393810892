#pragma once

#include <string>

// A shared library opened at run time, for a dependency that most runs never
// need and that would otherwise be loaded at every start. Failing to open it
// or to find one of its functions throws, naming the library.
class SharedLibrary {
public:
    explicit SharedLibrary(std::string soname);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    // The function `name`, typed as F (the declaration from the library's
    // header: `decltype(&av_frame_alloc)`).
    template <typename F>
    F Function(const char* name) const
    {
        return reinterpret_cast<F>(Symbol(name));
    }

    const std::string& Soname() const { return m_soname; }

private:
    void* Symbol(const char* name) const;

    std::string m_soname;
    void* m_handle;
};
