/*
 * Takes over a predecessor's current directory through a small file named at the end of the
 * command line. The tag parser yields the file's name, the file is checked and read through one
 * descriptor, and the contents parser yields the directory. Both parsers work on text alone. The
 * command line is edited last, so a false return leaves it as it was.
 */
#include "runtime/process/chain_handover.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rt {

namespace {

constexpr std::size_t tag_length = 32;  // the 20-character marker and the 12-character file name
constexpr std::size_t file_name_length = 12;
constexpr std::size_t largest_file = 4096;

bool is_letter_or_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<std::string> chain_handover_file_name(std::string_view command_line) {
  if (command_line.size() < tag_length) return std::nullopt;
  const std::string_view tag = command_line.substr(command_line.size() - tag_length);
  if (tag.substr(0, chain_tag.size()) != chain_tag) return std::nullopt;
  const std::string_view name = tag.substr(chain_tag.size());
  // The size test comes first so that substr(8) cannot throw. In "chain042.tmp" places 5 to 7 hold
  // "042"; allowing only letters and digits there keeps a slash out of the path.
  if (name.size() != file_name_length || name.substr(0, 5) != "chain" || name.substr(8) != ".tmp") {
    return std::nullopt;
  }
  for (char c : name.substr(5, 3)) {
    if (!is_letter_or_digit(c)) return std::nullopt;
  }
  return std::string(name);
}

std::optional<std::string> parse_chain_handover(std::string_view contents) {
  if (contents.size() > largest_file || contents.find('\0') != std::string_view::npos) return std::nullopt;
  const std::size_t first_end = contents.find('\n');
  if (first_end == std::string_view::npos || contents.substr(0, first_end) != chain_file_header) {
    return std::nullopt;
  }
  // For "chain-handover 1\n/home/a\n" the line feeds are at 16 and 24, so the directory is the 7
  // characters from 17.
  const std::size_t second_end = contents.find('\n', first_end + 1);
  if (second_end == std::string_view::npos) return std::nullopt;
  const std::string_view directory = contents.substr(first_end + 1, second_end - first_end - 1);
  if (directory.empty() || directory.front() != '/' || directory.find('\r') != std::string_view::npos) {
    return std::nullopt;
  }
  return std::string(directory);
}

bool take_chain_handover(std::string& command_line, const std::string& program_directory) {
  const std::optional<std::string> name = chain_handover_file_name(command_line);
  if (!name) return false;
  const std::string path = (program_directory.empty() ? std::string(".") : program_directory) + "/" + *name;
  // O_NONBLOCK keeps the open from waiting on a FIFO, which the S_ISREG test below then turns
  // away.
  const int file = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (file < 0) return false;
  struct stat info {};
  std::string contents;
  bool readable = fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_size >= 0 &&
                  static_cast<std::size_t>(info.st_size) <= largest_file;
  if (readable) {
    // The extra byte shows a file that grew after fstat: a total of 4097 is refused. It also
    // leaves room for each read, so 0 means end of file.
    char buffer[largest_file + 1];
    std::size_t total = 0;
    for (;;) {
      const ssize_t got = read(file, buffer + total, sizeof buffer - total);
      if (got < 0) {
        readable = false;
        break;
      }
      if (got == 0) break;
      total += static_cast<std::size_t>(got);
      if (total > largest_file) {
        readable = false;
        break;
      }
    }
    contents.assign(buffer, readable ? total : 0);
  }
  close(file);
  if (!readable) return false;
  const std::optional<std::string> directory = parse_chain_handover(contents);
  if (!directory) return false;
  struct stat directory_info {};
  if (stat(directory->c_str(), &directory_info) != 0 || !S_ISDIR(directory_info.st_mode)) return false;
  if (unlink(path.c_str()) != 0) return false;
  if (chdir(directory->c_str()) != 0) return false;
  // "a b " plus the tag is 36 characters: keep is 4, then 3, leaving "a b". Just one space goes.
  std::size_t keep = command_line.size() - tag_length;
  if (keep > 0 && command_line[keep - 1] == ' ') --keep;
  command_line.erase(keep);
  return true;
}

}  // namespace rt
