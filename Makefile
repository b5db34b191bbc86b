# The two commands of the README. Everything else lives in CMake presets and scripts/.
.PHONY: run test bootstrap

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
