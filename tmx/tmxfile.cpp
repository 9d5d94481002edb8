#include "tmx/tmxfile.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <filesystem>

#include "tmx/layerdata.h"

namespace tmx {

namespace {

// Far beyond any map of this project; a larger file is refused unread.
constexpr qint64 kLargestFile = 64 * 1024 * 1024;
constexpr long long kMostCells = 1 << 22;
// The format version this project writes: what Tiled 1.8 writes.
constexpr const char* kFormatVersion = "1.8";

QString FileName(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string Shown(const std::string& path) { return std::filesystem::path(path).filename().string(); }

QByteArray ReadCapped(const std::string& path) {
  QFile file(FileName(path));
  if (!file.open(QIODevice::ReadOnly)) {
    throw TmxError("Cannot open " + path + ": " + file.errorString().toStdString());
  }
  QByteArray bytes = file.read(kLargestFile + 1);
  if (bytes.size() > kLargestFile) throw TmxError(path + " is larger than any map or tileset this tool reads");
  return bytes;
}

// Attributes of the element the reader stands on.
class Attributes {
 public:
  explicit Attributes(const QXmlStreamReader& xml) : attributes_(xml.attributes()), element_(xml.name().toString()) {}

  bool Has(const char* name) const { return attributes_.hasAttribute(QLatin1String(name)); }
  std::string Text(const char* name) const { return attributes_.value(QLatin1String(name)).toString().toStdString(); }
  long long Number(const char* name, long long fallback) const { return Has(name) ? Number(name) : fallback; }
  long long Number(const char* name) const {
    bool ok = false;
    const long long value = attributes_.value(QLatin1String(name)).toLongLong(&ok);
    if (!ok || value < 0) {
      throw TmxError("<" + element_.toStdString() + "> has no valid \"" + name + "\" attribute");
    }
    return value;
  }
  int Size(const char* name) const {
    const long long value = Number(name);
    if (value > kMostCells) throw TmxError("<" + element_.toStdString() + "> is too large");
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

void Advance(QXmlStreamReader& xml) {
  xml.readNext();
  if (xml.hasError()) throw TmxError("not a valid XML file: " + xml.errorString().toStdString());
}

// The <tileset> element the reader stands on, up to its end.
Tileset ReadTilesetElement(QXmlStreamReader& xml) {
  const Attributes attributes(xml);
  Tileset tileset;
  tileset.name = attributes.Text("name");
  tileset.tileWidth = attributes.Size("tilewidth");
  tileset.tileHeight = attributes.Size("tileheight");
  tileset.tileCount = attributes.Size("tilecount");
  tileset.columns = static_cast<int>(attributes.Number("columns", 0));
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

std::vector<std::uint32_t> ReadXmlTiles(QXmlStreamReader& xml, std::size_t cellCount) {
  std::vector<std::uint32_t> cells;
  for (Advance(xml); !Closes(xml, "data") && !xml.atEnd(); Advance(xml)) {
    if (!Opens(xml, "tile")) continue;
    if (cells.size() == cellCount) throw TmxError("the layer data holds more tiles than the layer has cells");
    const long long id = Attributes(xml).Number("gid", 0);
    if (id > 0xFFFFFFFFLL) throw TmxError("a tile id is too large");
    cells.push_back(static_cast<std::uint32_t>(id));
  }
  if (cells.size() != cellCount) throw TmxError("the layer data holds fewer tiles than the layer has cells");
  return cells;
}

// The <layer> element the reader stands on, up to its end.
TileLayer ReadLayerElement(QXmlStreamReader& xml, const TileMap& map) {
  const Attributes attributes(xml);
  TileLayer layer;
  layer.name = attributes.Text("name");
  layer.visible = attributes.Number("visible", 1) != 0;
  const int width = attributes.Size("width");
  const int height = attributes.Size("height");
  if (width != map.width || height != map.height) {
    throw TmxError("layer \"" + layer.name + "\" is not the size of the map");
  }
  const auto cellCount = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  bool haveData = false;
  for (Advance(xml); !Closes(xml, "layer") && !xml.atEnd(); Advance(xml)) {
    if (!Opens(xml, "data")) continue;
    const Attributes data(xml);
    const std::string encoding = data.Text("encoding");
    try {
      if (encoding.empty()) {
        layer.cells = ReadXmlTiles(xml, cellCount);
      } else {
        const QString text = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (xml.hasError()) throw TmxError("the layer data holds elements where only text belongs");
        layer.cells = DecodeLayerData(text.toStdString(), encoding, data.Text("compression"), cellCount);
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
  if (attributes.Number("infinite", 0) != 0) {
    throw TmxError("the map is infinite; make it finite in Tiled (Map > Map Properties, untick Infinite)");
  }
  const std::string orientation = attributes.Text("orientation");
  if (!orientation.empty() && orientation != "orthogonal") throw TmxError("the map is not orthogonal");
  map.width = attributes.Size("width");
  map.height = attributes.Size("height");
  map.tileWidth = attributes.Size("tilewidth");
  map.tileHeight = attributes.Size("tileheight");
  if (static_cast<long long>(map.width) * map.height > kMostCells) throw TmxError("the map is too large");
}

TilesetRef ReadTilesetRef(QXmlStreamReader& xml, const std::string& mapPath) {
  const Attributes attributes(xml);
  TilesetRef ref;
  const long long firstGid = attributes.Number("firstgid");
  if (firstGid < 1 || firstGid > 0x0FFFFFFF) throw TmxError("a tileset has an invalid \"firstgid\"");
  ref.firstGid = static_cast<std::uint32_t>(firstGid);
  ref.source = attributes.Text("source");
  if (ref.source.empty()) {
    ref.tileset = ReadTilesetElement(xml);
  } else {
    xml.skipCurrentElement();
    const std::filesystem::path file = std::filesystem::path(mapPath).parent_path() / ref.source;
    ref.tileset = ReadTileset(file.string());
  }
  return ref;
}

TileMap ParseMap(const QByteArray& bytes, const std::string& path) {
  QXmlStreamReader xml(bytes);
  TileMap map;
  bool haveMap = false;
  for (Advance(xml); !xml.atEnd(); Advance(xml)) {
    if (!xml.isStartElement()) continue;
    if (!haveMap) {
      if (!Opens(xml, "map")) throw TmxError("not a Tiled map");
      ReadMapAttributes(xml, map);
      haveMap = true;
    } else if (Opens(xml, "tileset")) {
      map.tilesets.push_back(ReadTilesetRef(xml, path));
    } else if (Opens(xml, "layer")) {
      map.layers.push_back(ReadLayerElement(xml, map));
    } else if (Opens(xml, "objectgroup") || Opens(xml, "imagelayer") || Opens(xml, "properties")) {
      xml.skipCurrentElement();  // nothing of these becomes an entry
    }
  }
  if (!haveMap) throw TmxError("not a Tiled map");
  return map;
}

void Save(const std::string& path, const QByteArray& bytes) {
  QSaveFile file(FileName(path));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw TmxError("Cannot write " + path + ": " + file.errorString().toStdString());
  }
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
  if (!layer.visible) WriteNumber(xml, "visible", 0);
  xml.writeStartElement("data");
  xml.writeAttribute("encoding", EncodingAttribute(encoding));
  if (*CompressionAttribute(encoding) != '\0') xml.writeAttribute("compression", CompressionAttribute(encoding));
  xml.writeCharacters(QString::fromStdString(EncodeLayerData(layer.cells, map.width, encoding)));
  xml.writeEndElement();
  xml.writeEndElement();
}

}  // namespace

Tileset ReadTileset(const std::string& path) {
  const QByteArray bytes = ReadCapped(path);
  try {
    QXmlStreamReader xml(bytes);
    for (Advance(xml); !xml.atEnd(); Advance(xml)) {
      if (!xml.isStartElement()) continue;
      if (!Opens(xml, "tileset")) break;
      return ReadTilesetElement(xml);
    }
    throw TmxError("not a Tiled tileset");
  } catch (const TmxError& error) {
    throw TmxError(Shown(path) + ": " + error.what());
  }
}

TileMap ReadMap(const std::string& path) {
  const QByteArray bytes = ReadCapped(path);
  try {
    return ParseMap(bytes, path);
  } catch (const TmxError& error) {
    throw TmxError(Shown(path) + ": " + error.what());
  }
}

void WriteMap(const std::string& path, const TileMap& map, Encoding encoding) {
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
  WriteNumber(xml, "nextlayerid", static_cast<long long>(map.layers.size()) + 1);
  WriteNumber(xml, "nextobjectid", 1);
  for (const TilesetRef& ref : map.tilesets) {
    xml.writeEmptyElement("tileset");
    WriteNumber(xml, "firstgid", ref.firstGid);
    WriteText(xml, "source", ref.source);
  }
  int id = 0;
  for (const TileLayer& layer : map.layers) WriteLayer(xml, map, layer, ++id, encoding);
  xml.writeEndElement();
  xml.writeEndDocument();
  Save(path, bytes);
}

void WriteTileset(const std::string& path, const Tileset& tileset) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  StartDocument(xml);
  xml.writeStartElement("tileset");
  xml.writeAttribute("version", kFormatVersion);
  WriteText(xml, "name", tileset.name);
  WriteNumber(xml, "tilewidth", tileset.tileWidth);
  WriteNumber(xml, "tileheight", tileset.tileHeight);
  WriteNumber(xml, "tilecount", tileset.tileCount);
  WriteNumber(xml, "columns", tileset.columns);
  xml.writeEmptyElement("image");
  WriteText(xml, "source", tileset.image);
  WriteNumber(xml, "width", tileset.imageWidth);
  WriteNumber(xml, "height", tileset.imageHeight);
  xml.writeEndElement();
  xml.writeEndDocument();
  Save(path, bytes);
}

}  // namespace tmx
