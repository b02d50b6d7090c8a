/*
 * Names the calling thread through pthreads; a failure goes unreported.
 */
#include "runtime/os/thread_names.h"

#include <pthread.h>

namespace rt::os {

void name_this_thread(const char* name) { pthread_setname_np(pthread_self(), name); }

}  // namespace rt::os
