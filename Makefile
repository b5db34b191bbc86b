# The two commands of the README. Everything else lives in CMake presets and scripts/.
.PHONY: run test bootstrap pictures package windows test-windows

bootstrap:
	@scripts/bootstrap

run: bootstrap
	cmake --preset release
	cmake --build --preset release
	scripts/run build/release

test: bootstrap
	cmake --preset ci
	cmake --build --preset ci
	ctest --preset ci

# Every picture of the README's picture book, from a fresh local reference service.
pictures: bootstrap
	cmake --preset release
	cmake --build --preset release --target nestara-server nestara-snap
	scripts/pictures build/release

# The Debian packages nestara and nestara-server, written to build/release/.
package: bootstrap
	cmake --preset release
	cmake --build --preset release
	cd build/release && cpack

# The Windows installer and zip, cross-built with mingw-w64 against the Windows builds of Qt, QCoro
# and QtKeychain that scripts/windows-deps makes once per machine (hours: not part of `test`).
MINGW_PREFIX ?= $(or $(XDG_CACHE_HOME),$(HOME)/.cache)/nestara/mingw/prefix

windows: bootstrap
	@test -f "$(MINGW_PREFIX)/lib/cmake/Qt6Keychain/Qt6KeychainConfig.cmake" || \
	  { echo "no Windows dependencies in $(MINGW_PREFIX): run scripts/windows-deps first"; exit 1; }
	cmake --preset windows -DNESTARA_MINGW_PREFIX="$(MINGW_PREFIX)"
	cmake --build --preset windows
	scripts/windows-package build/windows

# Installs the installer into a fresh Wine prefix and uses the program against the reference
# service, runs the cross-built journey test from the installed folder, starts the program again at
# 150 % scaling, and compares screens rendered by the Windows build of nestara-snap with the Linux
# build's; screenshots of the login and home screens go to docs/.
test-windows: windows
	cmake --build --preset windows --target nestara_windows_journey nestara-snap
	cmake --preset ci
	cmake --build --preset ci --target nestara-server nestara_windows_host_test nestara-snap
	NESTARA_SNAP_WINDOWS=build/windows/tools/snap/nestara-snap.exe NESTARA_SNAP_LINUX=build/ci/tools/snap/nestara-snap \
	xvfb-run -a -s "-screen 0 2560x1600x24" tests/host/windows/installed_app_test.py \
	  "$$(ls build/windows/package/Nestara-*-win64.exe)" build/ci/tests/host/windows/app_probe.exe \
	  build/windows/tests/windows/nestara_windows_journey.exe "$(MINGW_PREFIX)" \
	  build/ci/server/nestara-server build/windows/installed-test docs
