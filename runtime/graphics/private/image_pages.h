// Page-table edits used by the screen modes (program thread only).
#pragma once

#include <utility>
#include <vector>

namespace rt {

// Enters `slot` as page `page`, counting the page.
void enter_page(int page, int slot);
// Removes a page from the table (the count stays).
void forget_page(int page);
// Back to one absent page 0.
void clear_page_table();
// Makes the page count at least `count`.
void ensure_page_count(int count);
// Selects page 0 for each selected image (dest, source, display) whose slot is `slot`.
void select_page0_instead_of(int slot);
// The existing pages as (page number, slot), in page order.
std::vector<std::pair<int, int>> existing_pages();

}  // namespace rt
