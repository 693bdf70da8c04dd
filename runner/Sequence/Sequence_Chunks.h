// Readers of the "SEQN" and "ACRV" chunks and of the sequence record that sprites embed.
#pragma once

#include "DataFile/DataImage.h"

#include <cstdint>
#include <string>

struct DataChunk;
class CSequence;
class CAnimCurve;

// "SEQN": every entry a sequence of the table at its entry index (offset 0: defaults). False, with the error naming
// the chunk and the record, for records the format does not allow or that leave the file.
bool ReadSequenceChunk(const DataImage& image, const DataChunk& chunk, DataError& error);
// "ACRV": curve i at slot i of the curve table (offset 0: an empty slot).
bool ReadAnimCurveChunk(const DataImage& image, const DataChunk& chunk, DataError& error);
// One sequence record at a file offset into an existing sequence (the sprite reader's entry); `record` names it in
// errors. Message and moment times within 0.0002 frames of the end are snapped to the end in the loaded objects
// (the image is not written).
bool Sequence_ReadRecord(CSequence* sequence, DataReader& reader, uint64_t offset, const std::string& record);
