# Smetko: the two commands of the README, over the CMake presets "linux" and "windows".
CONVERT ?= $(shell command -v /usr/bin/convert || command -v convert)
.PHONY: all deps build build-linux build-windows run test test-linux test-windows test-asan lint \
        fuzz-build fuzz-short fuzz bench bench-windows screenshots package test-packages clean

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
	$(MAKE) --no-print-directory test-linux test-windows test-packages test-asan lint fuzz-short

test-linux:
	ctest --preset linux

test-windows:
	scripts/test-windows.sh build/windows

# The Debian package, the Windows setup program and the portable zip, into build/packages.
VERSION := $(shell sed -n 's/^project.Smetko VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
package: build
	rm -rf build/packages
	cd build/linux && cpack
	packaging/windows/make-packages.sh build/windows build/packages $(VERSION)
	@ls -l build/packages

# The packages tested with the real tools: dpkg-deb, lintian, the validators, Wine.
test-packages: package
	scripts/test-packages.sh $(VERSION)

# The Linux program and every Linux test again, under AddressSanitizer and UBSan.
test-asan: deps
	cmake --preset linux-asan
	cmake --build --preset linux-asan
	ctest --preset linux-asan

# clang-tidy over src/ (the linux preset's compile commands).
lint: build-linux
	scripts/lint.sh

# libFuzzer targets for the parsers of outside input: briefly in make test, longer here.
fuzz-build: deps
	cmake --preset linux-fuzz
	cmake --build --preset linux-fuzz

fuzz-short: fuzz-build
	scripts/fuzz.sh 25

fuzz: fuzz-build
	scripts/fuzz.sh 600

# A PNG of every window from both hosts, into build/screenshots.
screenshots: build
	rm -rf build/screenshots build/windows/screenshots
	mkdir -p build/screenshots build/windows/screenshots
	SMETKO_SCREENSHOTS=$(CURDIR)/build/screenshots SMETKO_TEST_ROOT=$(CURDIR)/build/linux/sandbox \
		QT_QPA_PLATFORM=offscreen build/linux/tests/platform/qt_host_test --gtest_brief=1
	SMETKO_SCREENSHOTS='P:\screenshots' scripts/test-windows.sh build/windows -R Win32Host
	for picture in build/windows/screenshots/*.bmp; do \
		$(CONVERT) "$$picture" "build/screenshots/$$(basename "$$picture" .bmp).png"; done
	@ls build/screenshots

bench: build-linux
	bench/run.sh

bench-windows: build-linux build-windows
	bench/wine.sh

clean:
	rm -rf build
