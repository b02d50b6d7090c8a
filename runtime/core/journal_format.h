// The file format of a recorded session: what the program thread read from outside, in order.
//
//   header   the magic word "SKELLREC", the format version (16 bits), the build's name and
//            version, the program's command line (each a 32-bit length and its bytes), the
//            clock base reading and the time of day taken at start-up (32 bits each), and a
//            CRC-32 of the header's bytes before it
//   entries  one after another until the end entry; each is a kind byte, the time it was read
//            (milliseconds of ms_clock since the previous entry, a varint), how many identical
//            reads in a row it stands for (a varint, at least 1) and the kind's value:
//              clock       nothing: the reading is the entry's time
//              key         a varint: 0 = no key waiting, else 0x10000 | scan << 8 | character
//              answer      one byte: the message box's answer
//              checkpoint  64 bits: a hash of the visible page and its palette, then a CRC-32
//                          of every byte since the previous CRC (the segment it closes)
//              end         a CRC-32 of the last segment; nothing may follow it
//
// All numbers are little-endian. A run of identical reads is one entry: the empty read_key of a
// loop that polls, or the same clock reading read again. Every byte is covered by a CRC, so a
// changed byte is found when the file is read, before anything runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rt::journal {

inline constexpr std::string_view magic_word = "SKELLREC";
inline constexpr std::uint16_t format_version = 1;

// The longest recording read (a session of many hours is a few MiB), and the longest text field.
inline constexpr std::size_t largest_file_bytes = 256u << 20;
inline constexpr std::size_t largest_text_bytes = 64u << 10;
// The largest count of one entry and the latest time of any entry: far beyond any session (2^40
// reads; 2^48 ms is 8,900 years), small enough that no sum of them overflows.
inline constexpr std::uint64_t largest_count = 1ull << 40;
inline constexpr std::uint64_t latest_time_ms = 1ull << 48;

enum class entry_kind : std::uint8_t { clock = 1, key = 2, answer = 3, checkpoint = 4, end = 5 };

// The value of a key entry: none waiting, or a key pair.
inline constexpr std::uint64_t no_key = 0;
inline constexpr std::uint64_t key_value(std::uint8_t character, std::uint8_t scan) {
  return 0x10000u | static_cast<std::uint64_t>(scan) << 8 | character;
}

struct session_header {
  std::string build;         // "skellwarden 1.0.0"
  std::string command_line;  // the program's command line as the program sees it
  std::uint32_t clock_base_reading = 0;
  std::uint32_t time_of_day_ms = 0;
};

struct entry {
  entry_kind kind = entry_kind::clock;
  std::uint64_t time_ms = 0;  // the ms_clock reading when it was read (the first of a run)
  std::uint64_t count = 1;    // identical reads in a row
  std::uint64_t value = 0;    // clock: the reading; key: as above; answer; checkpoint: the hash
  friend bool operator==(const entry&, const entry&) = default;
};

// CRC-32 (the common reflected polynomial 0xEDB88320), continued from `crc`.
std::uint32_t crc32(std::uint32_t crc, const std::uint8_t* bytes, std::size_t count);

// Turns entries into bytes as they come, merging runs. Holds its bytes in a fixed buffer, so
// that what it holds can be written out from a signal handler after a crash.
class journal_encoder {
 public:
  static constexpr std::size_t capacity = 1 << 18;  // room for the longest header
  // Bytes held beyond which the owner should write them out (room is left for the pending run,
  // a checkpoint and the end).
  static constexpr std::size_t flush_threshold = capacity - 256;

  // Starts the file: the header's bytes.
  void begin(const session_header& header);
  // Adds one read. It joins the pending run when it repeats it: the same kind and value, read at
  // the same time (an empty key read at any time).
  void add(entry_kind kind, std::uint64_t time_ms, std::uint64_t value);
  // Adds a checkpoint, which also closes the segment with its CRC.
  void add_checkpoint(std::uint64_t time_ms, std::uint64_t hash);
  // Closes the file with the end entry; nothing may be added after it.
  void end(std::uint64_t time_ms);

  // The bytes held, and forgetting them once written.
  const std::uint8_t* data() const { return buffer_.data(); }
  std::size_t size() const { return size_; }
  void clear() { size_ = 0; }
  // Writes the pending run into the bytes held. No allocation: safe in a signal handler.
  void settle_pending();

 private:
  void put_byte(std::uint8_t byte);
  void put_varint(std::uint64_t value);
  void put_u16(std::uint16_t value);
  void put_u32(std::uint32_t value);
  void put_u64(std::uint64_t value);
  void put_text(std::string_view text);
  void put_entry_start(entry_kind kind, std::uint64_t time_ms, std::uint64_t count);
  void put_crc();

  std::array<std::uint8_t, capacity> buffer_{};
  std::size_t size_ = 0;
  std::uint32_t segment_crc_ = 0;   // CRC of the segment's bytes so far (all bytes, written or not)
  std::uint64_t last_time_ms_ = 0;  // the time of the last entry put
  bool has_pending_ = false;
  entry pending_{};
  bool ended_ = false;
};

// A whole recording read back, or why it cannot be.
struct parsed_recording {
  bool ok = false;
  std::string error;  // what is wrong, for a message naming the file
  session_header header;
  std::vector<entry> entries;  // without the end entry
};

// Reads a whole recording. Checks everything before anything runs: the magic word and version,
// that every length, count and time fits, every CRC, and that the file closes with its end entry
// and nothing after it.
parsed_recording parse_recording(std::string_view bytes);

// A recording whose writer stopped before its end entry (a browser tab closed while the game
// played leaves one cut at any byte), closed as the writer would have closed it: its header and
// every complete entry, then the end entry, whose CRC covers the entries since the last
// checkpoint. A recording that is whole, that is cut inside its header, or whose bytes are
// damaged before the cut comes back as it is, so that its reader tells what is wrong.
std::string close_cut_recording(std::string_view bytes);

}  // namespace rt::journal
