/*
 * Starts the four layers in ascending order, none switched off.
 */
#include "runtime/host/frame/layer_order.h"

namespace rt {

std::atomic<int> layer_order[4] = {1, 2, 3, 4};

}  // namespace rt
