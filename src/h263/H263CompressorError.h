#pragma once

#include <exception>

// The failure of H263Compressor::Init: the code of the step that failed (its
// message is already on the console). Deliberately not a SimpleException, so
// that the action that drives the compressor reports it as an unhandled one.
class H263CompressorError : public std::exception {
public:
    explicit H263CompressorError(int code) : m_code(code) {}

    const char* what() const noexcept override { return "H263Compressor initialisation failed"; }
    int Code() const { return m_code; }

private:
    int m_code;
};
