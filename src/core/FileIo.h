#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// stdio helpers shared by the proprietary files: a short read or write is an
// error, never a silent partial record.
void ReadExact(std::FILE* file, void* buffer, size_t size);
void WriteExact(std::FILE* file, const void* buffer, size_t size);

// Position helpers in 64 bits, so a file of 4 GiB or more is seen as such.
uint64_t TellFile(std::FILE* file);
void SeekFile(std::FILE* file, uint64_t offset);

// True when both names exist and are the same file (links and ".." resolved),
// or when neither exists and the names are equal after normalisation.
bool SameFile(const std::string& a, const std::string& b);
// Opening an output truncates it: one that is the input would destroy the
// input before it is read, so it is refused first.
void RefuseSameFile(const std::string& output, const std::string& input);

// The size of the read and write buffers of files read or written whole.
inline constexpr size_t kLargeFileBuffer = size_t{1} << 18;

// Opens name for reading ("rb") and measures it, leaving the position at
// the start. Callers put their own limit on the size. With a buffer, the
// file reads through it (large reads for files read in many small pieces);
// the buffer must outlive the file.
std::FILE* OpenAndMeasure(const char* name, uint64_t* sizeOut, std::vector<char>* buffer = nullptr);

// Makes file read or write through buffer, grown to kLargeFileBuffer bytes:
// records of a few bytes then cost few system calls. The buffer must outlive
// the file.
void UseLargeBuffer(std::FILE* file, std::vector<char>& buffer);

// A stdio file closed when it goes out of scope. Where a failed close loses
// data, release() it and check std::fclose instead.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;
