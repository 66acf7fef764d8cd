/*
 * Formats a time stamp, process and thread ids and the caller's text into one string, then hands
 * it to standard error with write(), bypassing stdio's buffers.
 */
#include "appkit/NSLog.h"

#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <string>

void NSLog(const char* format, ...) {
  struct timeval now;
  gettimeofday(&now, nullptr);
  struct tm local;
  localtime_r(&now.tv_sec, &local);
  char stamp[32];
  strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local);

  va_list args;
  va_start(args, format);
  va_list copy;
  // Measuring the text uses up an argument list, so it works on a copy and leaves `args` for the
  // real formatting.
  va_copy(copy, args);
  int size = vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) {
    // The extra byte is the terminator, which lands on the string's own.
    vsnprintf(&text[0], text.size() + 1, format, args);
  }
  va_end(args);

  char prefix[128];
  snprintf(prefix, sizeof(prefix), "%s.%03ld %s[%ld:%ld] ", stamp,
           static_cast<long>(now.tv_usec / 1000), program_invocation_short_name,
           static_cast<long>(getpid()), static_cast<long>(syscall(SYS_gettid)));
  std::string line = prefix + text;
  if (line.empty() || line.back() != '\n') {
    line += '\n';
  }
  // One write per line keeps lines of different threads apart.
  size_t written = 0;
  // write() may take part of the line, so the loop goes on from `written`; errors other than an
  // interruption drop the rest.
  while (written < line.size()) {
    ssize_t n = write(STDERR_FILENO, line.data() + written, line.size() - written);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      break;
    }
    written += static_cast<size_t>(n);
  }
}
