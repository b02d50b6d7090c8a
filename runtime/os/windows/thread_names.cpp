#include "runtime/os/thread_names.h"

#include <windows.h>

#include "runtime/os/windows/private/wide_text.h"

namespace rt::os {

namespace {

using set_description_fn = HRESULT(WINAPI*)(HANDLE, PCWSTR);

}  // namespace

// SetThreadDescription came with Windows 10 (1607): looked up, so that an older system (or a Wine
// without it) runs unnamed threads.
void name_this_thread(const char* name) {
  static const auto set_description = reinterpret_cast<set_description_fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (set_description != nullptr) set_description(GetCurrentThread(), wide_text(name).c_str());
}

}  // namespace rt::os
