#pragma once

#include <cstdint>
#include <cstdio>

#include "media/PROP_Header_Info.h"
#include "media/audio/AudioRecords.h"

// Composite readers and writers of the proprietary audio file. Sizes and
// offsets read from a file are checked against the bytes it really holds
// before they are used.

// Bytes from the current position to the end of a file of fileSize bytes.
// The frame readers take the size measured when the file was opened:
// measuring it again for every frame would seek twice per frame and throw
// away the read buffer each time.
uint64_t AudioBytesLeft(std::FILE* f, uint64_t fileSize);

// fileSize: the size measured when the file was opened.
void ReadAudioCodecHeaders(std::FILE* f, uint64_t fileSize, uint32_t version, AudioHeaderRecord* headers,
                           std::FILE* dumpOut, bool* widebandOut);
// Reads every header and leaves the file at the first frame.
void ReadAudioHeaders(std::FILE* f, uint64_t fileSize, PROP_Header_Info* prop, AudioHeaderRecord* headers,
                      std::FILE* dumpOut, bool* widebandOut);
void WriteAudioCodecHeaders(std::FILE* f, uint32_t version, uint32_t padSize, const AudioHeaderRecord* headers);
void WriteAudioHeaders(std::FILE* f, const PROP_Header_Info* prop, const AudioHeaderRecord* headers);

// The frame readers take as fileSize where the frames end: the file's size,
// or an index table's offset (AudioFramesEnd). Returns the payload size; the
// frame's payload then follows in the file.
uint32_t ReadAudioFrameHeader(std::FILE* f, uint64_t fileSize, uint32_t version, AudioFrameHeaderRecord* frame,
                              std::FILE* dumpOut, bool longForm);
// With bufferOut, the payload goes into a new buffer the caller releases
// with delete[] (null for an empty payload); without, it is skipped.
uint32_t ReadAudioFrame(std::FILE* f, uint64_t fileSize, uint32_t version, AudioFrameHeaderRecord* frame,
                        uint8_t** bufferOut, std::FILE* dumpOut, std::FILE* payloadDumpOut, bool longForm);
void ReadAudPayload(std::FILE* f, uint64_t fileSize, uint32_t size, uint8_t* buffer, std::FILE* dumpOut);
void WriteAudioFrameHeader(std::FILE* f, uint32_t version, const AudioFrameHeaderRecord* frame);
void WriteAudioFrame(std::FILE* f, uint32_t version, const AudioFrameHeaderRecord* frame, const uint8_t* payload);

void DumpAudIndexTable(std::FILE* f, uint64_t fileSize, uint32_t count, uint32_t offset, std::FILE* out);
// mode 0 headers only, 1 one line per frame, 2 every frame in full.
void DumpAudioFile(std::FILE* f, uint64_t fileSize, const char* outName, uint32_t mode);
void DumpAudioFileByName(const char* name, const char* outName, uint32_t mode);
