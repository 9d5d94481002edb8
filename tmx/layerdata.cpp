/*
 * Turns a layer's data text into 32-bit ids and back. Decoding takes one of two roads: CSV is
 * parsed straight into ids, while base64 becomes bytes, which are inflated if compressed and then
 * assembled into ids. The expected cell count bounds what CSV parsing and inflating may produce,
 * and the final count must match it exactly. Encoding runs the same stages backwards, with no
 * count to check. The functions share no state and report failures as TmxError.
 */
#include "tmx/layerdata.h"

#include <zlib.h>

#include <QByteArray>

#include <cctype>
#include <charconv>
#include <limits>

namespace tmx {

namespace {

constexpr std::size_t kIdBytes = 4;

// Stops at the first id beyond `cellCount` but may return fewer, which DecodeLayerData checks.
// Blanks may stand around ids and commas, and a comma after the last id is accepted: "1,2," gives
// two ids, as does "1, 2".
std::vector<std::uint32_t> DecodeCsv(std::string_view text, std::size_t cellCount) {
  std::vector<std::uint32_t> cells;
  cells.reserve(cellCount);
  std::size_t at = 0;
  auto skipBlanks = [&] {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  };
  skipBlanks();
  while (at < text.size()) {
    std::uint32_t id = 0;
    // from_chars takes no sign here and reports a value over 32 bits as an error, so 4294967296 is
    // refused just as a word would be.
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), id);
    if (error != std::errc()) throw TmxError("the layer data holds something that is not a tile id");
    if (cells.size() == cellCount) throw TmxError("the layer data holds more ids than the layer has cells");
    cells.push_back(id);
    at = static_cast<std::size_t>(end - text.data());
    skipBlanks();
    if (at < text.size() && text[at] == ',') {
      ++at;
      skipBlanks();
    } else if (at < text.size()) {
      // Two ids with only a blank between them, such as "1 2", end up here.
      throw TmxError("the layer data's ids are not separated by commas");
    }
  }
  return cells;
}

// Blanks are dropped first because the strict decoding option would fail on the line breaks and
// indentation that EncodeLayerData puts around the text.
QByteArray DecodeBase64(std::string_view text) {
  QByteArray compact;
  compact.reserve(static_cast<qsizetype>(text.size()));
  for (const char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) compact.append(c);
  }
  const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw TmxError("the layer data is not valid base64");
  return *decoded;
}

// Inflates at most `limit` bytes; more than that is refused as soon as it
// shows, so a small file cannot expand into a huge one.
QByteArray Inflate(const QByteArray& compressed, bool gzip, std::size_t limit) {
  z_stream stream{};
  // 15 is zlib's largest window; adding 16 selects the gzip header and trailer instead of zlib's
  // own.
  if (inflateInit2(&stream, gzip ? 15 + 16 : 15) != Z_OK) throw TmxError("cannot start decompressing");
  // One byte of room beyond the limit makes a surplus visible: for 4 cells the limit is 16 and the
  // buffer 17 bytes, so a stream of 20 bytes fills all 17 and is refused.
  QByteArray output(static_cast<qsizetype>(limit + 1), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
  stream.avail_in = static_cast<uInt>(compressed.size());
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  stream.avail_out = static_cast<uInt>(output.size());
  const int result = inflate(&stream, Z_FINISH);
  const std::size_t produced = stream.total_out;
  const bool consumedAll = stream.avail_in == 0;
  // The stream's memory is freed before the checks below can throw.
  inflateEnd(&stream);
  // Tested before the result code, since a full buffer also keeps inflate from reaching the
  // stream's end and would otherwise be reported as an incomplete stream.
  if (produced > limit) throw TmxError("the layer data holds more ids than the layer has cells");
  // Bytes left over behind the end of the stream are refused too, not only a stream cut short.
  if (result != Z_STREAM_END || !consumedAll) {
    throw TmxError(std::string("the layer data is not a complete ") + (gzip ? "gzip" : "zlib") + " stream");
  }
  output.truncate(static_cast<qsizetype>(produced));
  return output;
}

QByteArray Deflate(const QByteArray& plain, bool gzip) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 15 + 16 : 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw TmxError("cannot start compressing");
  }
  // deflateBound gives the most this stream can need, so a single call with Z_FINISH suffices. It
  // has to follow deflateInit2, whose settings it takes into account.
  QByteArray output(static_cast<qsizetype>(deflateBound(&stream, static_cast<uLong>(plain.size()))), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.data()));
  stream.avail_in = static_cast<uInt>(plain.size());
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  stream.avail_out = static_cast<uInt>(output.size());
  const int result = deflate(&stream, Z_FINISH);
  output.truncate(static_cast<qsizetype>(stream.total_out));
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw TmxError("cannot compress the layer data");
  return output;
}

std::vector<std::uint32_t> IdsFromBytes(const QByteArray& bytes, std::size_t cellCount) {
  if (static_cast<std::size_t>(bytes.size()) != cellCount * kIdBytes) {
    throw TmxError("the layer data holds " + std::to_string(bytes.size() / 4) + " ids, the layer " +
                   std::to_string(cellCount) + " cells");
  }
  std::vector<std::uint32_t> cells(cellCount);
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < cellCount; ++i) {
    const unsigned char* word = data + kIdBytes * i;
    // Shifting unsigned bytes into place gives the same ids whatever the machine's byte order: 01
    // 00 00 80 becomes 0x80000001, which is id 1 flipped horizontally.
    cells[i] = static_cast<std::uint32_t>(word[0]) | static_cast<std::uint32_t>(word[1]) << 8 |
               static_cast<std::uint32_t>(word[2]) << 16 | static_cast<std::uint32_t>(word[3]) << 24;
  }
  return cells;
}

QByteArray BytesFromIds(const std::vector<std::uint32_t>& cells) {
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(cells.size() * kIdBytes));
  for (const std::uint32_t id : cells) {
    // Low byte first, the order IdsFromBytes expects.
    for (int shift = 0; shift < 32; shift += 8) bytes.append(static_cast<char>(id >> shift & 0xFF));
  }
  return bytes;
}

}  // namespace

std::vector<std::uint32_t> DecodeLayerData(std::string_view text, std::string_view encoding,
                                           std::string_view compression, std::size_t cellCount) {
  // Keeps both cellCount * kIdBytes and the extra byte Inflate adds within std::size_t.
  if (cellCount > std::numeric_limits<std::size_t>::max() / kIdBytes - 1) throw TmxError("the layer is too large");
  if (encoding == "csv") {
    if (!compression.empty()) throw TmxError("CSV layer data cannot be compressed");
    std::vector<std::uint32_t> cells = DecodeCsv(text, cellCount);
    // Only a shortage can show here, as DecodeCsv has already thrown on a surplus.
    if (cells.size() != cellCount) {
      throw TmxError("the layer data holds " + std::to_string(cells.size()) + " ids, the layer " +
                     std::to_string(cellCount) + " cells");
    }
    return cells;
  }
  if (encoding != "base64") {
    throw TmxError("layer data encoded as \"" + std::string(encoding) + "\" cannot be read; use CSV or Base64");
  }
  const QByteArray raw = DecodeBase64(text);
  if (compression.empty()) return IdsFromBytes(raw, cellCount);
  if (compression == "zlib" || compression == "gzip") {
    // The limit is exactly what the layer needs; IdsFromBytes then catches a stream that holds
    // less.
    return IdsFromBytes(Inflate(raw, compression == "gzip", cellCount * kIdBytes), cellCount);
  }
  throw TmxError("layer data compressed with \"" + std::string(compression) +
                 "\" cannot be read; use zlib, gzip or no compression");
}

std::string EncodeLayerData(const std::vector<std::uint32_t>& cells, int width, Encoding encoding) {
  if (encoding == Encoding::Csv) {
    std::string text = "\n";
    for (std::size_t i = 0; i < cells.size(); ++i) {
      text += std::to_string(cells[i]);
      // The comma also stands at the end of a row, before the line break: the ids 1 to 4 with
      // width 2 give "1,2," and "3,4" on lines of their own. A width of 0 or less puts all ids on
      // one line.
      if (i + 1 < cells.size()) text += ',';
      if (width > 0 && (i + 1) % static_cast<std::size_t>(width) == 0) text += '\n';
    }
    return text;
  }
  QByteArray bytes = BytesFromIds(cells);
  if (encoding != Encoding::Base64) bytes = Deflate(bytes, encoding == Encoding::Base64Gzip);
  return "\n   " + bytes.toBase64().toStdString() + "\n  ";
}

const char* EncodingAttribute(Encoding encoding) { return encoding == Encoding::Csv ? "csv" : "base64"; }

const char* CompressionAttribute(Encoding encoding) {
  switch (encoding) {
    case Encoding::Base64Zlib: return "zlib";
    case Encoding::Base64Gzip: return "gzip";
    default: return "";
  }
}

}  // namespace tmx
