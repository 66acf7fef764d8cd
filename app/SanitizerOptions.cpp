// Options of the sanitized build. The leak checker is off for the program: its stop-the-world
// pass crashes on the threads that WebKit and GTK leave behind at exit, and those libraries keep
// allocations for the life of the process. Address and undefined-behaviour checks stay on.

extern "C" const char* __asan_default_options()
{
    return "detect_leaks=0";
}
