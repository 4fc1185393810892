#pragma once

#include <cstdint>
#include <utility>

#include "core/FatalInputError.h"
#include "core/SimpleException.h"

// Process-wide log level: 3 at start, set once by -g. Compared unsigned, so
// a negative -g value enables every line.
extern uint32_t g_logLevel;

namespace LogLevel {
inline constexpr uint32_t kAlways = 0;
inline constexpr uint32_t kError = 2;
inline constexpr uint32_t kWarning = 3;
inline constexpr uint32_t kDebug = 4;
inline constexpr uint32_t kDebug2 = 5;
}  // namespace LogLevel

// One log site: builds and prints the record only when the level allows it.
[[gnu::format(printf, 5, 6)]] void LogLine(uint32_t level, const char* prefix, const char* file, long line,
                                           const char* format, ...);

#define QVX_LOG(level, prefix, ...) ::LogLine(level, prefix, __FILE__, __LINE__, __VA_ARGS__)
#define QVX_ERR(...) QVX_LOG(::LogLevel::kError, "ERR: ", __VA_ARGS__)
#define QVX_WARN(...) QVX_LOG(::LogLevel::kWarning, "WARN:", __VA_ARGS__)
#define QVX_DBG(...) QVX_LOG(::LogLevel::kDebug, "DBG: ", __VA_ARGS__)
#define QVX_DBG2(...) QVX_LOG(::LogLevel::kDebug2, "DBG2:", __VA_ARGS__)

// A catch boundary: runs body and turns any exception into `failure`.
// A SimpleException is printed with "ERR: " from errorLevel on; anything else
// as "Unhandled exception caught" from unhandledLevel on (kAlways: always).
// A FatalInputError is not the boundary's to report: it goes on to main.
void ReportCaught(const char* file, long line, uint32_t errorLevel, uint32_t unhandledLevel);

template <typename Result, typename Body>
Result CatchBoundary(const char* file, long line, Result failure, uint32_t errorLevel, uint32_t unhandledLevel,
                     Body&& body)
{
    try {
        return std::forward<Body>(body)();
    } catch (const FatalInputError&) {
        throw;
    } catch (...) {
        ReportCaught(file, line, errorLevel, unhandledLevel);
    }
    return failure;
}

#define QVX_CATCH_BOUNDARY(failure, errorLevel, unhandledLevel, body) \
    ::CatchBoundary(__FILE__, __LINE__, failure, errorLevel, unhandledLevel, body)

// A step inside a larger catch boundary: a SimpleException is printed with
// "DBG: " from printLevel on and passed on; any other exception is replaced
// by a SimpleException "Unhandled exception caught" of this site, which the
// boundary then reports.
template <typename Body>
void PassOnAsSimpleException(const char* file, long line, uint32_t printLevel, Body&& body)
{
    try {
        std::forward<Body>(body)();
    } catch (const FatalInputError&) {
        throw;
    } catch (const SimpleException& e) {
        if (g_logLevel >= printLevel)
            e.Print("DBG: ");
        throw;
    } catch (...) {
        throw SimpleException(file, line, "Unhandled exception caught");
    }
}

#define QVX_PASS_ON_AS_SIMPLE_EXCEPTION(printLevel, body) \
    ::PassOnAsSimpleException(__FILE__, __LINE__, printLevel, body)
