#include "runtime/os/settings_folder.h"

#include <windows.h>

#include <cwchar>

#include "runtime/os/windows/private/wide_text.h"

namespace rt::os {

std::string settings_folder() {
  // The environment's wide form: the folder's name as the player's system spells it.
  const wchar_t* app_data = _wgetenv(L"APPDATA");
  if (app_data == nullptr || app_data[0] == L'\0') return "";
  std::string folder = utf8_text(app_data);
  while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
  if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
  return folder + "skellwarden";
}

char folder_separator() { return '\\'; }

}  // namespace rt::os
