#pragma once

#include <cstdint>
#include <exception>
#include <string>

// The program's one error type, and also its log record: a log line is a
// SimpleException that is built, printed with a severity prefix and dropped.
class SimpleException : public std::exception {
public:
    static constexpr size_t kMaxMessage = 255;

    [[gnu::format(printf, 4, 5)]] SimpleException(const std::string& sourceFile, long line, const char* format, ...);
    SimpleException(const SimpleException&) = default;
    SimpleException& operator=(const SimpleException&) = default;
    ~SimpleException() override = default;

    const char* what() const noexcept override { return m_message.c_str(); }

    // "<prefix><file>(<line>): <message>\n" on standard error.
    void Print(const char* prefix) const;
    // "<prefix><message>" on standard error, no line break of its own.
    void PrintMessage(const char* prefix) const;

    const std::string& Message() const { return m_message; }
    const std::string& SourceFile() const { return m_sourceFile; }
    int32_t Line() const { return m_line; }

private:
    std::string m_message;
    int32_t m_line;
    std::string m_sourceFile;
};

#define QVX_THROW(...) throw ::SimpleException(__FILE__, __LINE__, __VA_ARGS__)
