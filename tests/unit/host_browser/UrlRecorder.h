#pragma once
// A default desktop handler for some URL schemes that appends every URL it is started with to one
// file, one line each. Only inside the private HOME of scripts/with-display.sh.

#include <glib.h>
#include <glib/gstdio.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace host_browser_test {

class UrlRecorder {
public:
    /// False when not run under the display script (the real user's settings stay untouched).
    static bool available() { return g_getenv("TAVRIN_DISPLAY_SESSION") != nullptr; }

    /// Installs the handler as the default of each scheme; the file starts empty.
    explicit UrlRecorder(const std::vector<std::string>& schemes) {
        std::string data = g_get_user_data_dir();
        std::string config = g_get_user_config_dir();
        std::string applications = data + "/applications";
        g_mkdir_with_parents(applications.c_str(), 0700);
        g_mkdir_with_parents(config.c_str(), 0700);
        output = data + "/host-opened-urls";
        g_unlink(output.c_str());
        std::string script = data + "/host-record-url.sh";
        std::string body = "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + output + "'\n";
        g_file_set_contents(script.c_str(), body.c_str(), -1, nullptr);
        g_chmod(script.c_str(), 0700);
        std::string types;
        std::string defaults = "[Default Applications]\n";
        for (const std::string& scheme : schemes) {
            types += "x-scheme-handler/" + scheme + ";";
            defaults += "x-scheme-handler/" + scheme + "=tavrin-host-record.desktop\n";
        }
        std::string desktop = "[Desktop Entry]\nType=Application\nName=Record URL\nExec=" + script +
                              " %u\nMimeType=" + types + "\nNoDisplay=true\n";
        g_file_set_contents((applications + "/tavrin-host-record.desktop").c_str(), desktop.c_str(), -1, nullptr);
        g_file_set_contents((config + "/mimeapps.list").c_str(), defaults.c_str(), -1, nullptr);
    }

    /// What has been recorded so far.
    std::string read() const {
        std::string text;
        gchar* contents = nullptr;
        if (g_file_get_contents(output.c_str(), &contents, nullptr, nullptr)) {
            text = contents;
            g_free(contents);
        }
        return text;
    }

    /// The recorded lines once at least `lines` of them are there, or what is there after 30 s.
    std::string wait_for(size_t lines) const {
        std::string text;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            text = read();
            size_t count = 0;
            for (char c : text) count += c == '\n';
            if (count >= lines) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return text;
    }

private:
    std::string output;
};

} // namespace host_browser_test
