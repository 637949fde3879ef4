// gzip and zip writers for the tests, over zlib's deflate.
#include "support/archive_forge.h"

#include <zlib.h>

#include <stdexcept>

namespace {

// Builds gzip streams and zip archives as strings in memory. Repeated text is cut into blocks that
// are either deflated or copied, while the CRC and plain size are gathered for the zip headers.
// ZipOf writes each member's local header and data and builds the matching directory record
// alongside, then appends the directory and the end record. Both headers share one field writer,
// so they cannot disagree on sizes or flags.
constexpr int kRawDeflate = -15;       // window bits: deflate data with no wrapper (zip)
constexpr int kGzipWrapper = 15 + 16;  // window bits: a gzip member

// text repeated to at least 64 KiB, so that a GiB takes thousands of calls, not millions.
std::string Block(const std::string& text) {
  // For the 14-byte "Loading asset\n" this gives 4,682 copies, 65,548 bytes. A text already over
  // 64 KiB stays a single copy, and an empty one stays empty instead of looping forever.
  std::string block = text;
  while (!text.empty() && block.size() < 65536) block += text;
  return block;
}

struct Compressed {
  std::string bytes;
  std::uint32_t crc = 0;
  std::uint64_t plain_size = 0;
  std::uint64_t packed_size = 0;  // bytes' size, kept when they are dropped
};

// Feeds the repeated text through fn(piece) in blocks.
template <typename Fn>
void ForEachPiece(const Repeated& data, Fn fn) {
  const std::string block = Block(data.text);
  // The block holds whole copies, so the division is exact. For empty text the 1 merely avoids
  // dividing by zero, as nothing is left to send.
  const std::uint64_t per_block = data.text.empty() ? 1 : block.size() / data.text.size();
  std::uint64_t left = data.text.empty() ? 0 : data.times;
  while (left > 0) {
    // The last piece may be shorter: 5,000 copies of a 14-byte text go out as 4,682 and then 318.
    const std::uint64_t now = left < per_block ? left : per_block;
    fn(block.substr(0, static_cast<std::size_t>(now) * data.text.size()));
    left -= now;
  }
}

Compressed Deflate(const Repeated& data, int window_bits) {
  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2");
  }
  Compressed out;
  out.crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  char buffer[65536];
  const auto pump = [&](const std::string& piece, int flush) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    stream.avail_in = static_cast<uInt>(piece.size());
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      deflate(&stream, flush);
      out.bytes.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
  };
  ForEachPiece(data, [&](const std::string& piece) {
    out.crc = static_cast<std::uint32_t>(crc32(
        out.crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size())));
    out.plain_size += piece.size();
    pump(piece, Z_NO_FLUSH);
  });
  pump(std::string(), Z_FINISH);
  deflateEnd(&stream);
  out.packed_size = out.bytes.size();
  return out;
}

Compressed Stored(const Repeated& data) {
  Compressed out;
  out.crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  ForEachPiece(data, [&](const std::string& piece) {
    out.crc = static_cast<std::uint32_t>(crc32(
        out.crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(piece.size())));
    out.plain_size += piece.size();
    out.bytes += piece;
  });
  out.packed_size = out.bytes.size();
  return out;
}

void Put16(std::string* out, std::uint32_t value) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Low half first, as zip is little-endian: 0x04034b50 becomes the bytes 50 4B 03 04.
void Put32(std::string* out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

constexpr std::uint32_t kVersion = 20;       // 2.0: deflate
constexpr std::uint32_t kZip64Version = 45;  // 4.5: zip64 extra fields
constexpr std::uint32_t kZip64Marker = 0xFFFFFFFF;
// Id, length, then two 8-byte sizes: 20 bytes. The length inside the field is 16, as it leaves out
// the first four.
constexpr std::uint32_t kZip64ExtraSize = 2 + 2 + 8 + 8;

void Put64(std::string* out, std::uint64_t value) {
  Put32(out, static_cast<std::uint32_t>(value & 0xFFFFFFFF));
  Put32(out, static_cast<std::uint32_t>(value >> 32));
}

// The zip64 extra field with the plain and the compressed size, in that order.
std::string Zip64Extra(const Compressed& data) {
  std::string extra;
  Put16(&extra, 0x0001);
  Put16(&extra, 16);
  Put64(&extra, data.plain_size);
  Put64(&extra, data.packed_size);
  return extra;
}
constexpr std::uint32_t kDosTime = 0;
constexpr std::uint32_t kDosDate = (46 << 9) | (12 << 5) | 16;  // 2026-12-16

// The fields a local header and its directory record share, from "version needed" to the
// extra field's length.
void PutCommon(std::string* out, const ZipMember& member, const Compressed& data) {
  Put16(out, member.zip64_sizes ? kZip64Version : kVersion);
  Put16(out, member.encrypted ? 1 : 0);
  Put16(out, member.deflated ? Z_DEFLATED : 0);
  Put16(out, kDosTime);
  Put16(out, kDosDate);
  Put32(out, data.crc);
  Put32(out, member.zip64_sizes ? kZip64Marker : static_cast<std::uint32_t>(data.packed_size));
  Put32(out, member.zip64_sizes ? kZip64Marker : static_cast<std::uint32_t>(data.plain_size));
  Put16(out, static_cast<std::uint32_t>(member.name.size()));
  Put16(out, member.zip64_sizes ? kZip64ExtraSize : 0);
}

}  // namespace

std::string GzipOf(const std::vector<Repeated>& members) {
  std::string out;
  // Members placed end to end form a valid gzip stream. An empty list gives an empty string, while
  // a member with empty text still gives a header and trailer.
  for (const Repeated& member : members) out += Deflate(member, kGzipWrapper).bytes;
  return out;
}

std::string GzipOf(const std::string& data) { return GzipOf({Repeated{data, 1}}); }

// What a directory record says of a member's data, kept for the members that share it.
struct Written {
  std::uint32_t offset = 0;
  Compressed data;  // its bytes dropped once written
};

// The member's local header and data at the archive's end, unless it shares another's.
Written WriteLocal(const ZipMember& member, const std::vector<Written>& written,
                   std::string* archive) {
  if (member.shares_data_of >= 0)
    return written.at(static_cast<std::size_t>(member.shares_data_of));
  Written local;
  local.data = member.deflated ? Deflate(member.data, kRawDeflate) : Stored(member.data);
  local.offset = static_cast<std::uint32_t>(archive->size());
  Put32(archive, 0x04034b50);
  PutCommon(archive, member, local.data);
  *archive += member.name;
  if (member.zip64_sizes) *archive += Zip64Extra(local.data);
  *archive += local.data.bytes;
  local.data.bytes = std::string();  // only its sizes are needed now
  return local;
}

std::string ZipOf(const std::vector<ZipMember>& members) {
  std::string archive;
  std::string directory;
  std::vector<Written> written;
  for (const ZipMember& member : members) {
    written.push_back(WriteLocal(member, written, &archive));
    const Compressed& data = written.back().data;
    const std::uint32_t offset = written.back().offset;
    Put32(&directory, 0x02014b50);
    Put16(&directory, kVersion);  // made by
    PutCommon(&directory, member, data);
    Put16(&directory, 0);  // comment length
    Put16(&directory, 0);  // disk
    Put16(&directory, 0);  // internal attributes
    Put32(&directory, 0);  // external attributes
    Put32(&directory, offset);
    directory += member.name;
    if (member.zip64_sizes) directory += Zip64Extra(data);
  }
  const auto directory_offset = static_cast<std::uint32_t>(archive.size());
  archive += directory;
  Put32(&archive, 0x06054b50);
  Put16(&archive, 0);
  Put16(&archive, 0);
  Put16(&archive, static_cast<std::uint32_t>(members.size()));
  Put16(&archive, static_cast<std::uint32_t>(members.size()));
  Put32(&archive, static_cast<std::uint32_t>(directory.size()));
  Put32(&archive, directory_offset);
  Put16(&archive, 0);
  return archive;
}
