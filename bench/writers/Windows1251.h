#pragma once
// The direct loop's XML attribute text: UTF-8 escaped and turned into windows-1251 in one pass,
// characters the code page lacks as decimal references. The text is taken to be well-formed
// UTF-8, as the generated names are.

#include "bench/writers/OutputBuffer.h"

#include <string_view>

namespace tarnwick::bench {

void PutXmlAttribute1251(OutputBuffer& out, std::string_view utf8);

} // namespace tarnwick::bench
