#!/usr/bin/env bash
# Runs one command with its own X display (Xvfb), its own D-Bus session and an unlocked
# gnome-keyring Secret Service in a temporary HOME, then tears all of it down.
# Used by the tests that open real windows or use the keychain.
set -uo pipefail
if [ -z "${TAVRIN_DISPLAY_SESSION:-}" ]; then
  export TAVRIN_DISPLAY_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

tmp=$(mktemp -d)
cleanup() {
  [ -n "${keyring_pid:-}" ] && kill "$keyring_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap cleanup EXIT

# -displayfd lets the X server pick a free display itself, so parallel tests never collide.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
  [ -s "$tmp/display" ] && break
  sleep 0.05
done
if [ ! -s "$tmp/display" ]; then
  echo "with-display: Xvfb did not start" >&2
  cat "$tmp/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$tmp/display")"
unset WAYLAND_DISPLAY

export HOME="$tmp/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$HOME/.local/share/keyrings" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
if command -v gnome-keyring-daemon >/dev/null; then
  # gnome-keyring makes the login keyring (the default collection) only for a non-empty
  # password; a random one for this throw-away keyring.
  keyring_password=$(head -c 18 /dev/urandom | base64)
  eval "$(printf '%s' "$keyring_password" | gnome-keyring-daemon --unlock --components=secrets 2>/dev/null)" || true
  unset keyring_password
  keyring_pid=${GNOME_KEYRING_PID:-}
  export GNOME_KEYRING_CONTROL SSH_AUTH_SOCK 2>/dev/null || true
  # The daemon takes its bus name a moment after it answers. A client that calls the Secret
  # Service before then makes D-Bus start a second, locked daemon that has no default collection,
  # so wait (bounded) until this one owns the name and its default collection is there. Asking
  # whether the name has an owner starts nothing.
  for _ in $(seq 1 200); do
    owner=$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null)
    if [ "$owner" = "(true,)" ]; then
      default_alias=$(gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets \
        --method org.freedesktop.Secret.Service.ReadAlias default 2>/dev/null)
      case "$default_alias" in *collection*) break ;; esac
    fi
    sleep 0.05
  done
  [ "${owner:-}" = "(true,)" ] || echo "with-display: the keyring did not start; tests see no stored credentials" >&2
fi

# WebKit's sandbox cannot start as root in some containers; tests only, never product code.
if [ "$(id -u)" -eq 0 ]; then
  export WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1
fi

"$@"
