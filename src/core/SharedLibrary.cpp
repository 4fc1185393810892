#include "core/SharedLibrary.h"

#include <dlfcn.h>

#include <utility>

#include "core/SimpleException.h"

namespace {

const char* LastDlError()
{
    const char* error = dlerror();
    return error ? error : "unknown error";
}

}  // namespace

// Never unmapped, as if linked: a codec library keeps tables it allocated
// once behind its own globals, which would turn into leaks at unloading.
SharedLibrary::SharedLibrary(std::string soname)
    : m_soname(std::move(soname)), m_handle(dlopen(m_soname.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
{
    if (!m_handle)
        QVX_THROW("Cannot load %s: %s", m_soname.c_str(), LastDlError());
}

SharedLibrary::~SharedLibrary() { dlclose(m_handle); }

void* SharedLibrary::Symbol(const char* name) const
{
    dlerror();
    void* symbol = dlsym(m_handle, name);
    if (!symbol)
        QVX_THROW("Cannot find %s in %s: %s", name, m_soname.c_str(), LastDlError());
    return symbol;
}
