# Smetko: the two commands of the README, over the CMake presets "linux" and "windows".
.PHONY: all deps build build-linux build-windows run test test-linux test-windows bench clean

all: build

deps:
	@scripts/install-deps.sh

build: build-linux build-windows

build-linux: deps
	cmake --preset linux
	cmake --build --preset linux

build-windows: deps
	cmake --preset windows
	cmake --build --preset windows

run: build-linux
	build/linux/src/smetko

test: build
	$(MAKE) --no-print-directory test-linux test-windows

test-linux:
	ctest --preset linux

test-windows:
	scripts/test-windows.sh build/windows

bench: build-linux
	bench/run.sh

clean:
	rm -rf build
