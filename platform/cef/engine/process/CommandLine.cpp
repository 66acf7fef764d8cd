/*
 * Holds a command line as a program name, a map of switches and a list of arguments, and turns it
 * from and back into words. Both parsers clear the old content and pass the words after the
 * program to add_word, which sorts them into switches and arguments. Changes to a read-only object
 * are ignored silently. The process-wide instance sits behind its own mutex and is replaced as a
 * whole, never edited in place.
 */
#include "process/CommandLine.h"

#include <sstream>

namespace tavrin::engine {

namespace {
std::mutex g_global_mutex;
CefRefPtr<CommandLine> g_global;
}  // namespace

#define TAVRIN_LOCK std::lock_guard<std::recursive_mutex> lock(mutex_)

CefRefPtr<CommandLine> CommandLine::global() {
  std::lock_guard<std::mutex> lock(g_global_mutex);
  if (!g_global) {
    // Nothing set yet: an empty read-only line is kept, so callers get an object rather than null.
    // A later set_global swaps it, and references taken earlier still show the empty one.
    g_global = new CommandLine();
    g_global->read_only_ = true;
  }
  return g_global;
}

void CommandLine::set_global(int argc, const char* const* argv) {
  CefRefPtr<CommandLine> line = new CommandLine();
  line->InitFromArgv(argc, argv);
  // Must follow InitFromArgv, which returns early on a read-only object. The line is complete
  // before it is published under the lock.
  line->read_only_ = true;
  std::lock_guard<std::mutex> lock(g_global_mutex);
  g_global = line;
}

bool CommandLine::IsReadOnly() {
  TAVRIN_LOCK;
  return read_only_;
}

CefRefPtr<CefCommandLine> CommandLine::Copy() {
  TAVRIN_LOCK;
  // read_only_ isn't copied, so a copy of the global line can be changed.
  CefRefPtr<CommandLine> copy = new CommandLine();
  copy->program_ = program_;
  copy->switches_ = switches_;
  copy->arguments_ = arguments_;
  return copy;
}

void CommandLine::add_word(const std::string& word) {
  // "--a=b=c" becomes switch "a" with value "b=c", as the first "=" splits. "-v" and a bare "--"
  // are arguments. A repeated switch keeps its last value.
  if (word.size() > 2 && word.compare(0, 2, "--") == 0) {
    auto eq = word.find('=');
    if (eq == std::string::npos) switches_[CefString(word.substr(2))] = CefString();
    else switches_[CefString(word.substr(2, eq - 2))] = CefString(word.substr(eq + 1));
  } else {
    arguments_.push_back(CefString(word));
  }
}

void CommandLine::InitFromArgv(int argc, const char* const* argv) {
  TAVRIN_LOCK;
  if (read_only_) return;
  program_.clear();
  switches_.clear();
  arguments_.clear();
  if (argc > 0 && argv && argv[0]) program_ = CefString(argv[0]);
  for (int i = 1; i < argc && argv; ++i)
    if (argv[i]) add_word(argv[i]);
}

void CommandLine::InitFromString(const CefString& command_line) {
  TAVRIN_LOCK;
  if (read_only_) return;
  std::istringstream in(command_line.ToString());
  std::string word;
  bool first = true;
  program_.clear();
  switches_.clear();
  arguments_.clear();
  while (in >> word) {
    // The first word is the program even if it starts with "--".
    if (first) program_ = CefString(word);
    else add_word(word);
    first = false;
  }
}

void CommandLine::Reset() {
  TAVRIN_LOCK;
  // The program name survives a reset.
  if (read_only_) return;
  switches_.clear();
  arguments_.clear();
}

void CommandLine::GetArgv(std::vector<CefString>& argv) {
  TAVRIN_LOCK;
  argv.clear();
  argv.push_back(program_);
  // Switches come before arguments whatever their first order was: "app x --b" is given back as
  // "app --b x".
  for (auto& s : switches_) argv.push_back(CefString("--" + s.first.ToString() + (s.second.empty() ? "" : "=" + s.second.ToString())));
  for (auto& a : arguments_) argv.push_back(a);
}

CefString CommandLine::GetCommandLineString() {
  std::vector<CefString> argv;
  // GetArgv takes the lock; the joining below works on a local copy.
  GetArgv(argv);
  std::string out;
  for (auto& a : argv) out += (out.empty() ? "" : " ") + a.ToString();
  return CefString(out);
}

CefString CommandLine::GetProgram() {
  TAVRIN_LOCK;
  return program_;
}
void CommandLine::SetProgram(const CefString& program) {
  TAVRIN_LOCK;
  if (!read_only_) program_ = program;
}
bool CommandLine::HasSwitches() {
  TAVRIN_LOCK;
  return !switches_.empty();
}
bool CommandLine::HasSwitch(const CefString& name) {
  TAVRIN_LOCK;
  return switches_.count(name) != 0;
}
CefString CommandLine::GetSwitchValue(const CefString& name) {
  TAVRIN_LOCK;
  auto it = switches_.find(name);
  // An absent switch and one without a value both give an empty string; HasSwitch tells them
  // apart.
  return it == switches_.end() ? CefString() : it->second;
}
void CommandLine::GetSwitches(SwitchMap& switches) {
  TAVRIN_LOCK;
  switches = switches_;
}
void CommandLine::AppendSwitch(const CefString& name) { AppendSwitchWithValue(name, CefString()); }
void CommandLine::AppendSwitchWithValue(const CefString& name, const CefString& value) {
  TAVRIN_LOCK;
  if (!read_only_) switches_[name] = value;
}
bool CommandLine::HasArguments() {
  TAVRIN_LOCK;
  return !arguments_.empty();
}
void CommandLine::GetArguments(ArgumentList& arguments) {
  TAVRIN_LOCK;
  arguments = arguments_;
}
void CommandLine::AppendArgument(const CefString& argument) {
  TAVRIN_LOCK;
  if (!read_only_) arguments_.push_back(argument);
}

}  // namespace tavrin::engine
