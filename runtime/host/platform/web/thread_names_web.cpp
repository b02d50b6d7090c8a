// The WebAssembly C library declares pthread_setname_np without defining it: threads there have
// no names a tool could show, and naming one does nothing.
#include <pthread.h>

extern "C" int pthread_setname_np(pthread_t, const char*) { return 0; }
