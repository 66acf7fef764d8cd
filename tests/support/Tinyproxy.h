/*
 * Runs a tinyproxy child process for a test. start() writes a config into a new temp directory,
 * spawns the program and polls its port until a connection is accepted. stop() ends the child and
 * removes the config and directory; a test calls it after a failed start() too, since that may
 * leave the directory or a running child behind.
 */
#pragma once
// tinyproxy for the tests that download through a proxy with basic authentication.
#include <glib.h>
#include <glib/gstdio.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include "LocalHttpServer.h"

namespace tavrin::test {

/// tinyproxy on a free loopback port with `BasicAuth user password`, configured in a temp dir.
class Tinyproxy {
 public:
  bool start() {
    gchar* dir = g_dir_make_tmp("tinyproxy-XXXXXX", nullptr);
    if (dir == nullptr) {
      return false;
    }
    dir_ = dir;
    g_free(dir);
    port_ = LocalHttpServer::unused_port();
    std::string config = dir_ + "/tinyproxy.conf";
    std::string text = "Port " + std::to_string(port_) +
                       "\nListen 127.0.0.1\nTimeout 30\nMaxClients 20\nAllow 127.0.0.1\n"
                       "BasicAuth user password\nDisableViaHeader Yes\nLogLevel Critical\n";
    if (!g_file_set_contents(config.c_str(), text.c_str(), -1, nullptr)) {
      return false;
    }
    // With -d tinyproxy stays in the foreground, so pid_ is the server itself and not a parent
    // that exits at once.
    const gchar* argv[] = {"tinyproxy", "-d", "-c", config.c_str(), nullptr};
    GError* error = nullptr;
    // G_SPAWN_DO_NOT_REAP_CHILD leaves the child to the waitpid in stop(); GLib would otherwise
    // reap it itself.
    if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                       static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD |
                                                G_SPAWN_STDOUT_TO_DEV_NULL),
                       nullptr, nullptr, &pid_, &error)) {
      g_clear_error(&error);
      return false;
    }
    // Ready once it accepts connections.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      if (LocalHttpServer::accepts(port_)) {
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }
  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = 0;
    }
    if (!dir_.empty()) {
      g_unlink((dir_ + "/tinyproxy.conf").c_str());
      g_rmdir(dir_.c_str());
    }
  }
  int port() const { return port_; }

 private:
  std::string dir_;
  int port_ = 0;
  GPid pid_ = 0;
};

}  // namespace tavrin::test
