#pragma once

#include <cstdint>
#include <cstdio>

class CommandOptions;

// -i, -is, -iv: dumps a proprietary file. Prints its own errors.
void RunInfo(CommandOptions& options);
// -r, -rd: extracts the raw video stream. Prints its own errors.
void RunRip(CommandOptions& options);
// Reads a file's header: kind (PropFileKind), and the video codec id (video) or the Coding
// (audio); codec is left alone for a file of neither kind. Throws when the
// file cannot be opened or read.
void IdentifyProprietaryFile(const char* fileName, uint32_t& kind, uint32_t& codec);
// Opens a file for reading at its start and measures it. Throws when it
// cannot be opened or measured, or holds 4 GiB or more ("Invalid file size");
// the file is then not left open.
std::FILE* UtilOpenFileForRead(const char* fileName, uint32_t* sizeOut);
