// A tile layer's <data> text: comma-separated ids, or base64 of the ids as
// little-endian 32-bit words, plain or zlib- or gzip-compressed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tmx/tilemap.h"

namespace tmx {

// Decodes exactly `cellCount` ids. `encoding` and `compression` are the
// <data> element's attributes as written ("csv" or "base64"; "", "zlib" or
// "gzip"). Throws TmxError (without a file name) on anything else, on
// malformed text and on a count other than `cellCount`.
std::vector<std::uint32_t> DecodeLayerData(std::string_view text, std::string_view encoding,
                                           std::string_view compression, std::size_t cellCount);

// The <data> text for `cells`, `width` ids to a line when written as CSV.
std::string EncodeLayerData(const std::vector<std::uint32_t>& cells, int width, Encoding encoding);

// The attribute values a <data> element carries for `encoding`.
const char* EncodingAttribute(Encoding encoding);
const char* CompressionAttribute(Encoding encoding);  // "" when uncompressed

}  // namespace tmx
