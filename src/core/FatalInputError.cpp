#include "core/FatalInputError.h"

#include <cstdio>

int FatalInputError::Report() const
{
    std::fputs(m_message.c_str(), stderr);
    std::fflush(stderr);
    return m_exitCode;
}
