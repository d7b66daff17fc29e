# The front door: `make run` and `make test` each set up a fresh Debian 12
# machine (installing what is missing), configure, build and then run.

SHELL := /bin/bash
JOBS ?= $(shell nproc)

# Debian packages: the [run] section of scripts/debian-packages.txt builds and
# runs the programs; every section together is what the tests and the
# Windows and web builds need.
PACKAGE_LIST := scripts/debian-packages.txt
# section(NAME): the packages of one section of the list.
section = $(shell sed -n '/^\[$(1)\]/,/^\[/{/^[a-z0-9]/p}' $(PACKAGE_LIST))
RUN_PACKAGES := $(call section,run)
PACKAGING_PACKAGES := $(RUN_PACKAGES) $(call section,package)
ALL_PACKAGES := $(shell grep '^[a-z0-9]' $(PACKAGE_LIST))

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
MEDIA := build/media
# What a user runs; `make run` builds only these.
PROGRAMS := drifnox drifnox-capture drifnox-media
# Options for the intro, e.g. `make run ARGS=--window`.
ARGS ?=

.PHONY: setup setup-run build run test test-release test-debug test-fuzz format clean web
.PHONY: serve test-web distclean package setup-package web-deps

# emcc is a Python program started for every call: the system's own
# interpreter starts it in a tenth of the time a version manager's shim takes.
export EMSDK_PYTHON ?= $(wildcard /usr/bin/python3)

# install_missing(PACKAGES): installs those of PACKAGES that are not installed.
define install_missing
	@missing=$$(for p in $(1); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null \
	  | grep -q 'install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y --no-install-recommends $$missing; \
	fi
endef

setup-run:
	$(call install_missing,$(RUN_PACKAGES))

setup:
	$(call install_missing,$(ALL_PACKAGES))

setup-package:
	$(call install_missing,$(PACKAGING_PACKAGES))

build: setup-run
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target $(PROGRAMS)

run: build
	@[ -f $(MEDIA)/ka.jp ] || build/bin/drifnox-media $(MEDIA)
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "There is no display here, so the intro can't open its screen."; \
	  echo "Render it instead: build/bin/drifnox-capture --dir $(MEDIA) --png shots --at 1,714,3000"; \
	  echo "(--wav FILE for the sound, --video show.mp4 for all of it where ffmpeg is installed)."; \
	  exit 0; \
	fi; \
	build/bin/drifnox --dir $(MEDIA) $(ARGS)

# The Wine tests run the Windows build's drifnox.exe (each says what to run
# when it is missing).
test-release: setup
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)
	cmake --preset release -DDRIFNOX_TESTS=ON -DDRIFNOX_BENCH=ON
	cmake --build --preset release -j $(JOBS)
	ctest --preset release -j $(JOBS) --label-exclude web

test-debug: setup
	cmake --preset debug -DDRIFNOX_TESTS=ON
	cmake --build --preset debug -j $(JOBS)
	ctest --preset debug -j $(JOBS)

# The web page's libraries cross-build mostly on one core for minutes: that
# runs beside the release build and its tests, its output in a log.
test: setup
	$(MAKE) --no-print-directory -j 2 web-deps test-release
	$(MAKE) --no-print-directory test-web test-debug test-fuzz

WEB_DEPS_LOG := build/deps/web.log
web-deps: setup
	@mkdir -p build/deps
	@echo "Cross-building the web page's libraries beside the rest (log: $(WEB_DEPS_LOG))"
	@bash scripts/cross-deps.sh web >$(WEB_DEPS_LOG) 2>&1 || { tail -n 40 $(WEB_DEPS_LOG); exit 1; }

# The web page in build/web: the release build makes its sample media; the
# first run cross-builds its libraries into build/deps (a few minutes). Its
# packages are among the tests'.
web: setup build
	cmake --preset web
	cmake --build --preset web -j $(JOBS)

PORT ?= 8000
serve: web
	@echo "The show is at http://127.0.0.1:$(PORT)/ (Ctrl-C stops the server)"
	python3 -m http.server --bind 127.0.0.1 --directory build/web $(PORT)

# The page in headless Chromium; puppeteer-core comes from npm, which a
# machine without Node.js's own npm gets from Debian.
test-web: web
	@command -v npm >/dev/null || DEBIAN_FRONTEND=noninteractive \
	  $(SUDO) apt-get install -y --no-install-recommends npm
	ctest --preset release -j $(JOBS) --label-regex web

# Every fuzz target for about a minute, all at once, on its seeds and the
# inputs that once failed (fuzz/run.sh; --seconds sets the time).
test-fuzz: setup
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	bash fuzz/run.sh --seconds 60

# The release artefacts in build/packages/: the Debian package and the Linux
# tarball from the release build, the Windows zip from the cross-build.
package: setup-package
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	cmake --preset windows
	cmake --build --preset windows -j $(JOBS)
	cd build/release && cpack
	cd build/windows && cpack
	@ls -l build/packages/*.deb build/packages/*.tar.gz build/packages/*.zip

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format-14 -i

# Everything built, except the cross-built libraries in build/deps.
clean:
	@[ ! -d build ] || find build -mindepth 1 -maxdepth 1 ! -name deps -exec rm -rf {} +

distclean:
	rm -rf build
