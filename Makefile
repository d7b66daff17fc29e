# The front door: `make run` and `make test` each set up a fresh Debian 12
# machine (installing what is missing), configure, build and then run.

SHELL := /bin/bash
JOBS ?= $(shell nproc)

# Debian packages the build, the tests and the Windows cross-build need.
PACKAGES := $(shell grep -v '^\#' tools/debian-packages.txt)

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
MEDIA := build/media

.PHONY: setup build run test test-release test-debug format clean package

setup:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null \
	  | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing: $$missing"; \
	  $(SUDO) apt-get update && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi

build: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

run: build
	@[ -f $(MEDIA)/ka.jp ] || build/bin/drifnox-media $(MEDIA)
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "There is no display here, so the intro can't open its screen."; \
	  echo "Render it instead: build/bin/drifnox-capture --dir $(MEDIA) --video show.mp4"; \
	  echo "(or --png DIR --at 1,714,3000 for pictures, --wav FILE for the sound)."; \
	  exit 0; \
	fi; \
	cd $(MEDIA) && ../bin/drifnox

test-release: setup
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	ctest --preset release

test-debug: setup
	cmake --preset debug
	cmake --build --preset debug -j $(JOBS)
	ctest --preset debug

test: test-release test-debug

# The release artefacts in build/packages/: the Debian package and the Linux
# tarball from the release build, the Windows zip from the cross-build.
package: setup
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)
	cd build/release && cpack
	cd build/windows && cpack
	@ls -l build/packages/*.deb build/packages/*.tar.gz build/packages/*.zip

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i

clean:
	rm -rf build
