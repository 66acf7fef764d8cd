#include "appkit/NSThread.h"

#include <sys/syscall.h>
#include <unistd.h>

bool NSThread::isMainThread() {
  // The main thread's id equals the process id.
  return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
}
