// UTF-8, the run-time's text, to and from UTF-16, the text of Windows's wide calls.
#pragma once

#include <string>

namespace rt::os {

// `text` as UTF-16; a byte that is no UTF-8 becomes U+FFFD.
std::wstring wide_text(const std::string& text);

// `text` as UTF-8; an unpaired surrogate becomes U+FFFD.
std::string utf8_text(const wchar_t* text);

// The errno value that names the Windows error `system_error` (EIO for one without a name).
int errno_of(unsigned long system_error);

}  // namespace rt::os
