// Writes the manual page with its settings entries made from the game's rows of settings: copies
// the page and puts one entry per row in place of the marker line.
//
//   make_manual_settings PAGE_IN PAGE_OUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "runtime/process/setting_rows.h"

namespace {

// The line of the page that the entries replace.
constexpr const char* entries_marker = ".\\\" The settings' entries are made here from the game's rows of settings.";

// An option's name as roff writes it: each '-' escaped.
std::string roff_option(const char* name) {
  std::string written;
  for (const char* c = name; *c != '\0'; ++c) written += *c == '-' ? std::string("\\-") : std::string(1, *c);
  return written;
}

std::string default_text(const rt::setting_row& row) {
  if (row.kind == rt::setting_kind::truth) return row.default_number != 0 ? "true" : "false";
  if (row.kind == rt::setting_kind::whole_number && row.default_number == 0 && row.word != nullptr) return row.word;
  return std::to_string(row.default_number);
}

// The row's text with its range and default filled in.
std::string filled(const rt::setting_row& row) {
  std::string text = row.manual_text;
  const std::pair<std::string, std::string> fields[] = {
      {"{lowest}", std::to_string(row.lowest)},
      {"{highest}", std::to_string(row.highest)},
      {"{default}", default_text(row)},
  };
  for (const auto& [field, value] : fields) {
    for (std::size_t at = text.find(field); at != std::string::npos; at = text.find(field, at + value.size())) {
      text.replace(at, field.size(), value);
    }
  }
  return text;
}

std::string entry(const rt::setting_row& row) {
  std::string text = ".TP\n" + std::string(row.manual_heading) + "\n" + filled(row);
  if (row.option != nullptr) text += " The option\n.B \\-\\-" + roff_option(row.option) + "\nwins over it.";
  return text + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_manual_settings PAGE_IN PAGE_OUT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::string line;
  std::string page;
  bool placed = false;
  while (std::getline(in, line)) {
    if (line != entries_marker) {
      page += line + "\n";
      continue;
    }
    for (const rt::setting_row& row : rt::setting_rows()) page += entry(row);
    placed = true;
  }
  if (!in.eof() || !placed) {
    std::cerr << "make_manual_settings: " << argv[1] << ": " << (placed ? "cannot be read" : "has no marker line")
              << "\n";
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary);
  out << page;
  out.close();
  if (!out) {
    std::cerr << "make_manual_settings: " << argv[2] << ": cannot be written\n";
    return 1;
  }
  return 0;
}
