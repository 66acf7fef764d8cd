#pragma once

/// Writes one line to standard error: local date and time with milliseconds, the process name,
/// "[pid:thread id]" and the printf-formatted text, e.g.
/// "2026-01-02 10:11:12.345 tavrin[4242:4243] windowDidLoad". Any thread.
void NSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
