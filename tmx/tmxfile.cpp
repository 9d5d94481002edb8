/*
 * Reads maps and tilesets in one forward pass over an XML stream, and writes them by building the
 * whole document in memory before saving it. While reading, the position of the QXmlStreamReader
 * is the state the functions share: an element's reader is called on its start tag and leaves the
 * stream on its end tag, from where the caller's loop advances. Sizes and counts are checked
 * against kReaderLimits before the data they govern is decoded. A TmxError gains context on its
 * way out, first the layer's name and then the file's.
 */
#include "tmx/tmxfile.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <filesystem>
#include <map>

#include "rom/imagefile.h"
#include "rom/outputfile.h"
#include "rom/wording.h"
#include "tmx/layerdata.h"
#include "tmx/readlimits.h"

namespace tmx {

namespace {

// The format version this project writes: what Tiled 1.8 writes.
constexpr const char* kFormatVersion = "1.8";

std::string Shown(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The file's bytes, read only when it is a regular file within `limit`.
QByteArray ReadLimited(const std::string& path, const Limit& limit) {
  // Read failures are turned into TmxError with their text unchanged, so callers need to handle
  // only one type for a file that cannot be read.
  try {
    const rom::Bytes bytes = rom::ReadFileBytes(path, limit.most, std::string("the limit for ") + limit.of);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  } catch (const rom::RomError& error) {
    throw TmxError(error.what());
  }
}

// Counts what a limit bounds, refusing the first one over it.
class Counter {
 public:
  // Only a reference to the limit is kept, so the limit must outlive the counter; the members of
  // kReaderLimits do.
  explicit Counter(const Limit& limit) : limit_(limit) {}
  void Add(long long amount = 1) {
    count_ += amount;
    // Reaching the limit is allowed: with a limit of 64, the 64th passes and the 65th throws.
    if (count_ > limit_.most) throw TmxError(OverLimit(limit_));
  }

 private:
  const Limit& limit_;
  long long count_ = 0;
};

// Attributes of the element the reader stands on.
class Attributes {
 public:
  // The attributes and the element's name are copied, so the object stays usable after the reader
  // has moved on. ReadLayerElement depends on this for the compression attribute.
  explicit Attributes(const QXmlStreamReader& xml) : attributes_(xml.attributes()), element_(xml.name().toString()) {}

  bool Has(const char* name) const { return attributes_.hasAttribute(QLatin1String(name)); }
  // A missing attribute gives an empty string, the same as one that is present but empty.
  std::string Text(const char* name) const { return attributes_.value(QLatin1String(name)).toString().toStdString(); }
  // The fallback stands in only for a missing attribute; one that is present but malformed still
  // throws.
  long long Number(const char* name, long long fallback) const { return Has(name) ? Number(name) : fallback; }
  long long Number(const char* name) const {
    bool ok = false;
    const long long value = attributes_.value(QLatin1String(name)).toLongLong(&ok);
    // A missing attribute fails here as well, because empty text is not a number; this makes the
    // one-argument form the one for required attributes. Negative values are refused for all
    // callers.
    if (!ok || value < 0) {
      throw TmxError("<" + element_.toStdString() + "> has no valid \"" + name + "\" attribute");
    }
    return value;
  }
  // A width, a height or a count of tiles, which no map of the reader's
  // limits exceeds.
  int Size(const char* name) const {
    // The limit makes the cast to int below lossless, and keeps the product of two sizes within a
    // long long.
    const long long value = Number(name);
    if (value > kReaderLimits.cells.most) {
      throw TmxError("<" + element_.toStdString() + "> is too large: " + OverLimit(kReaderLimits.cells, value));
    }
    return static_cast<int>(value);
  }

 private:
  QXmlStreamAttributes attributes_;
  QString element_;
};

bool Opens(const QXmlStreamReader& xml, const char* name) {
  return xml.isStartElement() && xml.name() == QLatin1String(name);
}

bool Closes(const QXmlStreamReader& xml, const char* name) {
  return xml.isEndElement() && xml.name() == QLatin1String(name);
}

// The next token. A document type is refused before anything it declares
// can be used: Tiled never writes one, and its entities would let a small
// file expand into a huge text.
void Advance(QXmlStreamReader& xml) {
  xml.readNext();
  // Tested ahead of the general error, which would also match, to give a cut-off file a clearer
  // message. Since errors throw here, the callers' loops need no error checks of their own.
  if (xml.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
    throw TmxError("the file ends before its last element is closed; it may have been cut short");
  }
  if (xml.hasError()) throw TmxError("not a valid XML file: " + xml.errorString().toStdString());
  if (xml.isDTD()) throw TmxError("the file declares a document type (<!DOCTYPE>), which Tiled never writes");
}

// The <tileset> element the reader stands on, up to its end.
Tileset ReadTilesetElement(QXmlStreamReader& xml) {
  // Taken before the first Advance, while the reader still stands on the start tag that carries
  // them.
  const Attributes attributes(xml);
  Tileset tileset;
  tileset.name = attributes.Text("name");
  tileset.tileWidth = attributes.Size("tilewidth");
  tileset.tileHeight = attributes.Size("tileheight");
  tileset.tileCount = attributes.Size("tilecount");
  tileset.columns = static_cast<int>(attributes.Number("columns", 0));
  // Everything else inside the element is passed over, and the first <image> with a source wins.
  // The loop must run to the end tag even once the image is found, or the caller would meet the
  // remaining children as its own.
  for (Advance(xml); !Closes(xml, "tileset") && !xml.atEnd(); Advance(xml)) {
    if (Opens(xml, "image") && tileset.image.empty()) {
      const Attributes image(xml);
      tileset.image = image.Text("source");
      tileset.imageWidth = static_cast<int>(image.Number("width", 0));
      tileset.imageHeight = static_cast<int>(image.Number("height", 0));
    }
  }
  return tileset;
}

// Handles a <data> element without an encoding, where each cell is a <tile> child. A <tile>
// without a gid counts as an empty cell, id 0.
std::vector<std::uint32_t> ReadXmlTiles(QXmlStreamReader& xml, std::size_t cellCount) {
  std::vector<std::uint32_t> cells;
  for (Advance(xml); !Closes(xml, "data") && !xml.atEnd(); Advance(xml)) {
    if (!Opens(xml, "tile")) continue;
    if (cells.size() == cellCount) throw TmxError("the layer data holds more tiles than the layer has cells");
    const long long id = Attributes(xml).Number("gid", 0);
    // Flip flags may fill the top bits, so the whole 32-bit range is allowed; one more,
    // 4294967296, would turn into 0 in the cast below.
    if (id > 0xFFFFFFFFLL) throw TmxError("a tile id is too large");
    cells.push_back(static_cast<std::uint32_t>(id));
  }
  if (cells.size() != cellCount) throw TmxError("the layer data holds fewer tiles than the layer has cells");
  return cells;
}

// The text of the <data> element the reader stands on, up to its end.
std::string ReadDataText(QXmlStreamReader& xml) {
  QString text;
  // No test for the document's end is needed, because Advance throws if it comes before the
  // element is closed.
  for (Advance(xml); !Closes(xml, "data"); Advance(xml)) {
    if (xml.isStartElement()) throw TmxError("the layer data holds elements where only text belongs");
    if (!xml.isCharacters()) continue;  // comments and processing instructions
    // The text can arrive in several pieces, for instance around a comment, so the total is tested
    // before each piece is added.
    if (text.size() + xml.text().size() > kReaderLimits.layerText.most) {
      throw TmxError(OverLimit(kReaderLimits.layerText));
    }
    text += xml.text();
  }
  return text.toStdString();
}

// The <layer> element the reader stands on, up to its end.
TileLayer ReadLayerElement(QXmlStreamReader& xml, const TileMap& map, const MapChecks& checks) {
  const Attributes attributes(xml);
  TileLayer layer;
  layer.name = attributes.Text("name");
  layer.visible = attributes.Number("visible", 1) != 0;
  const int width = attributes.Size("width");
  const int height = attributes.Size("height");
  // Map sizes were limited in ReadMapAttributes, so this equality also bounds the cell count
  // computed below.
  if (width != map.width || height != map.height) {
    throw TmxError("layer \"" + layer.name + "\" is not the size of the map");
  }
  // Stands outside the try block below, so an exception from the check does not get the layer's
  // name put in front.
  if (checks.tileLayer) checks.tileLayer(layer.name);
  const auto cellCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // Kept apart from `layer.cells`, which stays empty even after valid data when the map has no
  // cells.
  bool haveData = false;
  for (Advance(xml); !Closes(xml, "layer") && !xml.atEnd(); Advance(xml)) {
    if (!Opens(xml, "data")) continue;
    if (haveData) throw TmxError("layer \"" + layer.name + "\" has more than one <data> element");
    const Attributes data(xml);
    const std::string encoding = data.Text("encoding");
    try {
      if (encoding.empty()) {
        layer.cells = ReadXmlTiles(xml, cellCount);
      } else {
        // The arguments may be evaluated in either order, so "compression" may be looked up after
        // ReadDataText has moved the reader; `data` holds its own copy.
        layer.cells = DecodeLayerData(ReadDataText(xml), encoding, data.Text("compression"), cellCount);
      }
    } catch (const TmxError& error) {
      throw TmxError("layer \"" + layer.name + "\": " + error.what());
    }
    haveData = true;
  }
  if (!haveData) throw TmxError("layer \"" + layer.name + "\" has no data");
  return layer;
}

void ReadMapAttributes(const QXmlStreamReader& xml, TileMap& map) {
  const Attributes attributes(xml);
  // Comes before the sizes are read, so that an infinite map gets the advice on how to convert it
  // rather than a complaint about something else.
  if (attributes.Number("infinite", 0) != 0) {
    throw TmxError("the map is infinite; make it finite in Tiled (Map > Map Properties, untick Infinite)");
  }
  const std::string orientation = attributes.Text("orientation");
  if (!orientation.empty() && orientation != "orthogonal") throw TmxError("the map is not orthogonal");
  map.width = attributes.Size("width");
  map.height = attributes.Size("height");
  map.tileWidth = attributes.Size("tilewidth");
  map.tileHeight = attributes.Size("tileheight");
  // Widened before multiplying: each side may be up to 65536, and 65536 x 65536 = 4294967296 does
  // not fit an int.
  const long long cells = static_cast<long long>(map.width) * map.height;
  if (cells > kReaderLimits.cells.most)
    throw TmxError("the map is too large: " + OverLimit(kReaderLimits.cells, cells));
}

// Reads a map's tilesets: each external file once, however often the map
// names it.
class TilesetReader {
 public:
  explicit TilesetReader(const std::string& mapPath)
      : folder_(std::filesystem::path(mapPath).parent_path()), count_(kReaderLimits.tilesets) {}

  TilesetRef Read(QXmlStreamReader& xml) {
    count_.Add();
    const Attributes attributes(xml);
    TilesetRef ref;
    const long long firstGid = attributes.Number("firstgid");
    // The upper bound keeps first ids clear of the four flag bits in kFlagBits.
    if (firstGid < 1 || firstGid > 0x0FFFFFFF) throw TmxError("a tileset has an invalid \"firstgid\"");
    ref.firstGid = static_cast<std::uint32_t>(firstGid);
    ref.source = attributes.Text("source");
    if (ref.source.empty()) {
      // Without a source the tileset is embedded, and its description follows in the map itself.
      ref.tileset = ReadTilesetElement(xml);
      return ref;
    }
    // This moves the reader without Advance; an error met on the way stays set in the reader and
    // is thrown by the next Advance.
    xml.skipCurrentElement();
    // The key is the source text as the map writes it, so two spellings of one path are read
    // separately. try_emplace adds an empty tileset for a new key, which is filled in below.
    auto [known, fresh] = read_.try_emplace(ref.source);
    if (fresh) {
      try {
        known->second = ReadTileset((folder_ / ref.source).string());
      } catch (...) {
        // Removes the empty entry again, so that a failed read never passes for a known tileset.
        read_.erase(known);
        throw;
      }
    }
    ref.tileset = known->second;
    return ref;
  }

 private:
  std::filesystem::path folder_;
  Counter count_;
  std::map<std::string, Tileset> read_;
};

// The first element must be <map>, and its attributes have to be read before any layer, since
// layers are compared with the map's size. After that the loop looks at start tags without
// tracking depth, which is how layers inside groups are found; they land in `map.layers` in file
// order.
TileMap ParseMap(const QByteArray& bytes, const std::string& path, const MapChecks& checks) {
  QXmlStreamReader xml(bytes);
  TileMap map;
  TilesetReader tilesets(path);
  Counter layers(kReaderLimits.layers);
  bool haveMap = false;
  for (Advance(xml); !xml.atEnd(); Advance(xml)) {
    if (!xml.isStartElement()) continue;
    if (!haveMap) {
      if (!Opens(xml, "map")) throw TmxError("not a Tiled map");
      ReadMapAttributes(xml, map);
      // Runs before any tileset file is opened or layer decoded, so an unwanted size is refused
      // early.
      if (checks.size) checks.size(map.width, map.height);
      haveMap = true;
    } else if (Opens(xml, "tileset")) {
      map.tilesets.push_back(tilesets.Read(xml));
    } else if (Opens(xml, "layer")) {
      layers.Add();
      map.layers.push_back(ReadLayerElement(xml, map, checks));
    } else if (Opens(xml, "group")) {
      layers.Add();  // its layers follow, each read as any other
    } else if (Opens(xml, "objectgroup") || Opens(xml, "imagelayer")) {
      layers.Add();
      xml.skipCurrentElement();  // nothing of these becomes an entry
    } else if (Opens(xml, "properties")) {
      // Skipped whole, so that nothing inside is matched against the branches above.
      xml.skipCurrentElement();
    }
  }
  if (!haveMap) throw TmxError("not a Tiled map");
  return map;
}

void Save(const std::string& path, const QByteArray& bytes, bool replace) {
  rom::WriteOutputFile(
      path, rom::ByteView(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::size_t>(bytes.size())),
      replace);
}

void StartDocument(QXmlStreamWriter& xml) {
  xml.setAutoFormatting(true);
  xml.setAutoFormattingIndent(1);
  xml.writeStartDocument();
}

void WriteNumber(QXmlStreamWriter& xml, const char* name, long long value) {
  xml.writeAttribute(QLatin1String(name), QString::number(value));
}

void WriteText(QXmlStreamWriter& xml, const char* name, const std::string& value) {
  xml.writeAttribute(QLatin1String(name), QString::fromStdString(value));
}

void WriteLayer(QXmlStreamWriter& xml, const TileMap& map, const TileLayer& layer, int id, Encoding encoding) {
  xml.writeStartElement("layer");
  WriteNumber(xml, "id", id);
  WriteText(xml, "name", layer.name);
  WriteNumber(xml, "width", map.width);
  WriteNumber(xml, "height", map.height);
  // Written only for hidden layers, as ReadLayerElement takes a missing attribute to mean visible.
  if (!layer.visible) WriteNumber(xml, "visible", 0);
  xml.writeStartElement("data");
  xml.writeAttribute("encoding", EncodingAttribute(encoding));
  if (*CompressionAttribute(encoding) != '\0') xml.writeAttribute("compression", CompressionAttribute(encoding));
  // The number of cells is not compared with the map's size here, but ReadMap refuses a layer
  // where the two differ, so callers must supply width x height ids.
  xml.writeCharacters(QString::fromStdString(EncodeLayerData(layer.cells, map.width, encoding)));
  xml.writeEndElement();
  xml.writeEndElement();
}

}  // namespace

std::string OverLimit(const Limit& limit, long long found) {
  std::string text = "over the limit of " + rom::Grouped(limit.most) + " " + limit.unit + " for " + limit.of;
  if (found >= 0) text += " (" + rom::Grouped(found) + ")";
  return text;
}

Tileset ReadTileset(const std::string& path) {
  // Outside the try block, so a read failure goes out without the file name being added in front.
  const QByteArray bytes = ReadLimited(path, kReaderLimits.tilesetFile);
  try {
    QXmlStreamReader xml(bytes);
    for (Advance(xml); !xml.atEnd(); Advance(xml)) {
      if (!xml.isStartElement()) continue;
      // A different root element leads to the same refusal as finding none, thrown inside the try
      // block so that it gets the file's name.
      if (!Opens(xml, "tileset")) break;
      return ReadTilesetElement(xml);
    }
    throw TmxError("not a Tiled tileset");
  } catch (const TmxError& error) {
    throw TmxError(Shown(path) + ": " + error.what());
  }
}

TileMap ReadMap(const std::string& path, const MapChecks& checks) {
  const QByteArray bytes = ReadLimited(path, kReaderLimits.mapFile);
  try {
    return ParseMap(bytes, path, checks);
  } catch (const TmxError& error) {
    // Faults in an external tileset already carry that file's name, so both show, as in "a.tmx:
    // b.tsx: not a Tiled tileset". Other exception types thrown by the checks pass through
    // untouched.
    throw TmxError(Shown(path) + ": " + error.what());
  }
}

void WriteMap(const std::string& path, const TileMap& map, Encoding encoding, bool replace) {
  // The document is collected here and saved only when complete, so a failure while encoding a
  // layer leaves the file on disk as it was.
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  StartDocument(xml);
  xml.writeStartElement("map");
  xml.writeAttribute("version", kFormatVersion);
  xml.writeAttribute("orientation", "orthogonal");
  xml.writeAttribute("renderorder", "right-down");
  WriteNumber(xml, "width", map.width);
  WriteNumber(xml, "height", map.height);
  WriteNumber(xml, "tilewidth", map.tileWidth);
  WriteNumber(xml, "tileheight", map.tileHeight);
  WriteNumber(xml, "infinite", 0);
  // Layers are numbered from 1 below, so the next free id is one past their count: three layers
  // take 1 to 3 and leave 4.
  WriteNumber(xml, "nextlayerid", static_cast<long long>(map.layers.size()) + 1);
  WriteNumber(xml, "nextobjectid", 1);
  // Only the first id and the file reference are written; the tile size and image belong in the
  // file WriteTileset produces.
  for (const TilesetRef& ref : map.tilesets) {
    xml.writeEmptyElement("tileset");
    WriteNumber(xml, "firstgid", ref.firstGid);
    WriteText(xml, "source", ref.source);
  }
  int id = 0;
  for (const TileLayer& layer : map.layers) WriteLayer(xml, map, layer, ++id, encoding);
  xml.writeEndElement();
  xml.writeEndDocument();
  Save(path, bytes, replace);
}

void WriteTileset(const std::string& path, const Tileset& tileset, bool replace) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  StartDocument(xml);
  // The tile sizes and the tile count below are required by ReadTilesetElement, which throws when
  // one is missing.
  xml.writeStartElement("tileset");
  xml.writeAttribute("version", kFormatVersion);
  WriteText(xml, "name", tileset.name);
  WriteNumber(xml, "tilewidth", tileset.tileWidth);
  WriteNumber(xml, "tileheight", tileset.tileHeight);
  WriteNumber(xml, "tilecount", tileset.tileCount);
  WriteNumber(xml, "columns", tileset.columns);
  // Attributes written after writeEmptyElement still belong to that element, so the source and
  // size below describe the image, not the tileset.
  xml.writeEmptyElement("image");
  WriteText(xml, "source", tileset.image);
  WriteNumber(xml, "width", tileset.imageWidth);
  WriteNumber(xml, "height", tileset.imageHeight);
  xml.writeEndElement();
  xml.writeEndDocument();
  Save(path, bytes, replace);
}

}  // namespace tmx
