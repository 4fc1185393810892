#pragma once

#include <cstdint>

#include "core/Log.h"

// Sets the process-wide log level for one test (or keeps it) and restores
// the previous level when the test ends, however it ends.
struct LogLevelGuard {
    uint32_t saved = g_logLevel;
    LogLevelGuard() = default;
    explicit LogLevelGuard(uint32_t level) { g_logLevel = level; }
    LogLevelGuard(const LogLevelGuard&) = delete;
    LogLevelGuard& operator=(const LogLevelGuard&) = delete;
    ~LogLevelGuard() { g_logLevel = saved; }
};
