#pragma once
// A check that a saved .xlsx file holds every part in full, read back by a reader of its own
// (zip64 records and fields included, so a part of 4 GiB or more reads back too): a cut archive,
// a part that does not inflate to its stated size and checksum, or one that stops before its
// root's end tag fails the save.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tarnwick::sheet {

// Per part, the offsets into its compressed data where its writer began the stream afresh
// (nothing before refers to anything after): the stretches between are read on several threads.
using FreshStarts = std::map<std::string, std::vector<uint64_t>, std::less<>>;

// Reads every XML part of the file at `path`, on up to `threads` threads, and raises
// tarnwick::Error naming `target` when the archive cannot be read or a part does not end with its
// root element's end tag.
void CheckXlsxComplete(const std::string& path, const std::string& target,
                       const FreshStarts& freshStarts = {}, unsigned threads = 8);

} // namespace tarnwick::sheet
