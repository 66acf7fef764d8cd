/*
 * Declares the command line object and the access to the process-wide one. An instance made with
 * new is writable, while the one from global() is read-only; Copy() gives a writable duplicate of
 * either.
 */
#pragma once
/// The engine's CefCommandLine: "--name" / "--name=value" switches, other words are arguments.

#include <mutex>

#include "include/cef_command_line.h"

namespace tavrin::engine {

class CommandLine : public CefCommandLine {
 public:
  /// The process's command line (set by CefInitialize / CefExecuteProcess; read-only).
  static CefRefPtr<CommandLine> global();
  // Replaces the global line; references handed out before keep the old object.
  static void set_global(int argc, const char* const* argv);

  bool IsValid() override { return true; }
  bool IsReadOnly() override;
  CefRefPtr<CefCommandLine> Copy() override;
  void InitFromArgv(int argc, const char* const* argv) override;
  void InitFromString(const CefString& command_line) override;
  void Reset() override;
  void GetArgv(std::vector<CefString>& argv) override;
  CefString GetCommandLineString() override;
  CefString GetProgram() override;
  void SetProgram(const CefString& program) override;
  bool HasSwitches() override;
  bool HasSwitch(const CefString& name) override;
  CefString GetSwitchValue(const CefString& name) override;
  void GetSwitches(SwitchMap& switches) override;
  void AppendSwitch(const CefString& name) override;
  void AppendSwitchWithValue(const CefString& name, const CefString& value) override;
  bool HasArguments() override;
  void GetArguments(ArgumentList& arguments) override;
  void AppendArgument(const CefString& argument) override;

 private:
  // Takes no lock itself: the caller must hold mutex_ and have checked read_only_.
  void add_word(const std::string& word);

  std::recursive_mutex mutex_;
  CefString program_;
  // One value per name; an empty value means that the switch had none.
  SwitchMap switches_;
  ArgumentList arguments_;
  // Set by global() and set_global() on the shared instance, before others can reach it.
  bool read_only_ = false;
  IMPLEMENT_REFCOUNTING(CommandLine);
};

}  // namespace tavrin::engine
