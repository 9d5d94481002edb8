/*
 * Packs a Recovery into one run of bytes and unpacks it again, with a hash at the end that covers
 * everything before it. Reader walks the bytes once from front to back, so DecodeRecovery must ask
 * for the values in exactly the order EncodeRecovery puts them. Both table counts come before the
 * first table.
 */
#include "rom/recovery.h"

#include <string_view>

#include "rom/fnvhash.h"

namespace rom {

namespace {

constexpr std::string_view kMagic = "vanto recovery 1\n";
// No field of a real file comes near: a damaged length is refused before
// anything is allocated for it.
constexpr std::uint64_t kLargestField = 1 << 20;
constexpr std::uint64_t kMostTables = 16;

void PutNumber(Bytes& out, std::uint64_t value) {
  // Lowest byte first, whatever the machine's own order: 258 becomes 02 01 and six zero bytes.
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutField(Bytes& out, std::string_view bytes) {
  PutNumber(out, bytes.size());
  out.insert(out.end(), bytes.begin(), bytes.end());
}

std::string_view Text(const Bytes& bytes) { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }

std::uint64_t HashOf(ByteView bytes) { return Fnv1a64({reinterpret_cast<const char*>(bytes.data()), bytes.size()}); }

// A cursor over bytes it does not own: the views from Take and Field are valid only while those
// bytes live, whereas Tables makes copies.
class Reader {
 public:
  explicit Reader(ByteView bytes) : bytes_(bytes) {}

  std::uint64_t Number() {
    const ByteView raw = Take(8);
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = value << 8 | raw[static_cast<std::size_t>(i)];
    return value;
  }
  ByteView Field() {
    const std::uint64_t size = Number();
    if (size > kLargestField) Damaged();
    return Take(static_cast<std::size_t>(size));
  }
  std::vector<Bytes> Tables(std::uint64_t count) {
    std::vector<Bytes> tables;
    for (std::uint64_t n = 0; n < count; ++n) {
      const ByteView table = Field();
      tables.emplace_back(table.begin(), table.end());
    }
    return tables;
  }
  ByteView Take(std::size_t count) {
    // Compared with what is left rather than by adding to at_, so a huge count cannot wrap around.
    // at_ never passes the end, so the subtraction cannot wrap either.
    if (count > bytes_.size() - at_) Damaged();
    const ByteView taken = bytes_.subspan(at_, count);
    at_ += count;
    return taken;
  }
  std::size_t At() const { return at_; }
  [[noreturn]] static void Damaged() { throw RomError("the recovery file is damaged"); }

 private:
  ByteView bytes_;
  std::size_t at_ = 0;
};

std::string AsString(ByteView bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace

Bytes EncodeRecovery(const Recovery& recovery) {
  Bytes out(kMagic.begin(), kMagic.end());
  PutField(out, recovery.program);
  PutField(out, recovery.image);
  PutNumber(out, static_cast<std::uint64_t>(recovery.writtenAt));
  PutNumber(out, recovery.loaded.size());
  PutNumber(out, recovery.edited.size());
  for (const Bytes& table : recovery.loaded) PutField(out, Text(table));
  for (const Bytes& table : recovery.edited) PutField(out, Text(table));
  // The hash is computed before PutNumber appends to `out`, so it covers the opening line and all
  // fields but not itself.
  PutNumber(out, HashOf(out));
  return out;
}

Recovery DecodeRecovery(ByteView bytes) {
  if (bytes.size() < kMagic.size() || AsString(bytes.first(kMagic.size())) != kMagic) {
    throw RomError("the file is no recovery file of these editors");
  }
  Reader reader(bytes);
  reader.Take(kMagic.size());
  Recovery recovery;
  recovery.program = AsString(reader.Field());
  recovery.image = AsString(reader.Field());
  // A negative time survives the unsigned form: -1 is stored as eight FF bytes and comes back as
  // -1.
  recovery.writtenAt = static_cast<std::int64_t>(reader.Number());
  const std::uint64_t loaded = reader.Number();
  const std::uint64_t edited = reader.Number();
  if (loaded > kMostTables || edited > kMostTables) Reader::Damaged();
  recovery.loaded = reader.Tables(loaded);
  recovery.edited = reader.Tables(edited);
  // Taken before the stored hash is read, while At() still marks the end of the hashed bytes.
  const std::uint64_t expected = HashOf(bytes.first(reader.At()));
  // Number() runs first and moves past the hash; At() must then be the very end, so trailing bytes
  // count as damage.
  if (reader.Number() != expected || reader.At() != bytes.size()) Reader::Damaged();
  return recovery;
}

}  // namespace rom
