#!/usr/bin/env bash
# The Windows host, cross-compiled, started under Wine in a virtual X display (run through
# xvfb-run by CTest). Usage: wine_host_test.sh WINDOWS_BUILD_DIR WORK_DIR
#
# Checks, from the host's own test build (minimal embedding, recorded title-bar request) and
# from outside through window_probe.exe:
#  - the window exists hidden at (10, 10), 1280 x 720, 96 DPI, when the first frame is drawn, and
#    becomes visible only through the next-frame callback;
#  - closing it shuts the engine down and the process ends with 0;
#  - a view that cannot be created ends it with 1 and the message on standard error;
#  - "AppsUseLightTheme" 0 requests the dark title bar, 1 a light one, no value nothing;
#  - the executable carries the icon, the manifest and the version information.
set -uo pipefail

build=$(cd "$1" && pwd)
work=$2
mkdir -p "$work"
work=$(cd "$work" && pwd)

export WINEPREFIX=$work/wineprefix
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=" # no Mono or Gecko installer dialogs
unset DISPLAY_SCALE

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
expect_line() { # file, fixed text
  grep -qF -- "$2" "$1" || fail "expected '$2' in $(basename "$1"):$(printf '\n'; sed 's/^/    /' "$1")"
}
reject_line() {
  ! grep -qF -- "$2" "$1" || fail "did not expect '$2' in $(basename "$1")"
}

cleanup() { wineserver -k >/dev/null 2>&1 || true; }
trap cleanup EXIT

if [[ ! -f $WINEPREFIX/system.reg ]]; then
  echo "creating the Wine prefix $WINEPREFIX"
  timeout 120 wineboot -i >/dev/null 2>&1 || { echo "FAIL: wineboot -i did not complete"; exit 1; }
fi
wineserver -w

personalize='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
set_light_theme_value() { # value, or "none"
  if [[ $1 == none ]]; then
    wine reg delete "$personalize" /v AppsUseLightTheme /f >/dev/null 2>&1 || true
  else
    wine reg add "$personalize" /v AppsUseLightTheme /t REG_DWORD /d "$1" /f >/dev/null 2>&1 ||
      fail "could not set AppsUseLightTheme"
  fi
}

# Starts the host, lets the probe find, measure and close its window. Sets $host_rc.
run_and_close() { # name, host arguments...
  local name=$1
  shift
  rm -f "$work/$name".*
  NESTARA_SMOKE_LOG="Z:$work/$name.log" timeout 60 wine "$build/nestara_under_test.exe" "$@" \
    >"$work/$name.out" 2>"$work/$name.err" &
  local host=$!
  timeout 60 wine "$build/window_probe.exe" >"$work/$name.probe" 2>/dev/null || fail "$name: probe: $(cat "$work/$name.probe")"
  wait "$host"
  host_rc=$?
  touch "$work/$name.log"
}

echo "== command-line rules against CommandLineToArgvW and WideCharToMultiByte"
timeout 60 wine "$build/command_line_crosscheck.exe" || fail "command-line crosscheck"

echo "== icon, manifest and version information"
timeout 60 wine "$build/resource_check.exe" "$(winepath -w "$build/nestara_under_test.exe" 2>/dev/null)" ||
  fail "resources"

echo "== dark system setting: first frame, reveal, close"
set_light_theme_value 0
run_and_close dark --flag "two words"
log=$work/dark.log
[[ $host_rc -eq 0 ]] || fail "dark: exit code $host_rc, expected 0"
expect_line "$log" "monitor-dpi 96"
expect_line "$log" "dark-mode-attribute=1 visible=0"
expect_line "$log" "arguments= [--flag] [two words]"
expect_line "$log" "frame 1 visible=0 rect=10,10,1280x720"
expect_line "$log" "view-parent-is-top=1"
expect_line "$log" "after-frame-callback visible=1 rect=10,10,1280x720"
expect_line "$log" "engine-shut-down"
expect_line "$work/dark.probe" "probe visible rect=10,10,1280x720"
expect_line "$work/dark.probe" "dpi=96 title=nestara iconic=0 zoomed=0"
# Nothing is visible before the first frame: the first line that shows the window visible comes
# after the frame.
first_visible=$(grep -n 'visible=1' "$log" | head -1 | cut -d: -f1)
first_frame=$(grep -n '^frame 1 ' "$log" | head -1 | cut -d: -f1)
[[ -n $first_frame && -n $first_visible && $first_visible -gt $first_frame ]] ||
  fail "dark: the window was visible before the first frame"
# The view was created with the client size of the window it fills.
client=$(grep -o 'client=[0-9]*x[0-9]*' "$log" | head -1 | cut -d= -f2)
expect_line "$log" "view-requested $client"

echo "== light system setting"
set_light_theme_value 1
run_and_close light
[[ $host_rc -eq 0 ]] || fail "light: exit code $host_rc, expected 0"
expect_line "$work/light.log" "dark-mode-attribute=0"

echo "== no system setting"
set_light_theme_value none
run_and_close unset
[[ $host_rc -eq 0 ]] || fail "unset: exit code $host_rc, expected 0"
reject_line "$work/unset.log" "dark-mode-attribute"
expect_line "$work/unset.log" "after-frame-callback visible=1"

echo "== the view cannot be created"
rm -f "$work"/noview.*
NESTARA_SMOKE_FAIL_VIEW=1 NESTARA_SMOKE_LOG="Z:$work/noview.log" timeout 60 wine "$build/nestara_under_test.exe" \
  >"$work/noview.out" 2>"$work/noview.err"
rc=$?
touch "$work/noview.log"
[[ $rc -eq 1 ]] || fail "noview: exit code $rc, expected 1"
[[ $(tr -d '\r' <"$work/noview.err") == "Failed to create view controller." ]] ||
  fail "noview: standard error was '$(cat "$work/noview.err")'"
reject_line "$work/noview.log" "frame 1"
reject_line "$work/noview.log" "visible=1"

if ((failures)); then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all Windows host checks passed"
