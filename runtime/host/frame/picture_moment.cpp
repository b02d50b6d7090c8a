/*
 * Picks the clock that drives a page's blinking from the kind of page.
 */
#include "runtime/host/frame/picture_moment.h"

#include "runtime/host/frame/private/page_kind.h"

namespace rt {

int blink_phase_of(const image_record& page, picture_moment moment) {
  switch (kind_of_page(page)) {
    case page_kind::text: return moment.text_blink_phase();
    // At clock_ms 1000 mode 10 is in phase 1: 1000 >> 9 is 1.
    case page_kind::palette: return page.compat_mode == 10 ? moment.mode10_blink_phase() : 0;
    case page_kind::direct: break;
  }
  return 0;
}

}  // namespace rt
