# VANTRO Logivo Pro — build, run, test, bench.
SHELL := /bin/bash
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)

.PHONY: all install web host build run test test-lint test-unit test-host test-e2e test-windows test-paquets \
	paquet-linux paquet-windows bench fuzz clean

all: build

install:
	bash scripts/install.sh

web: install
	npm run build

host: web
	cmake -S host -B build -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) >/dev/null
	cmake --build build -j $(JOBS)

build: host

run: build
	./build/vantro

test: build
	$(MAKE) --no-print-directory test-lint test-unit test-host test-e2e test-windows test-paquets

test-lint:
	npm run --silent typecheck
	npm run --silent lint
	bash scripts/verifier-format-cpp.sh

test-unit:
	npx vitest run

test-host:
	cd build && ctest --output-on-failure -j $(JOBS)

test-e2e:
	npx vitest run --config tests/e2e/vitest.config.ts

# The host's portable core built for Windows and tested under wine64 (needs the Linux build for its tools).
test-windows: build
	bash scripts/test-windows.sh

# The installers: build/vantro-logivo-pro_<version>_amd64.deb and
# build-windows/VANTRO-Logivo-Pro-<version>-installation.exe.
paquet-linux: build
	bash scripts/paquet-linux.sh

paquet-windows: build
	bash scripts/paquet-windows.sh

# Both installers end to end: lintian and dpkg for the .deb, silent install, use and uninstall under wine.
test-paquets: build
	bash scripts/test-paquets.sh

bench: build
	bash bench/run.sh

fuzz: build
	bash scripts/fuzz.sh 600

clean:
	rm -rf dist build build-windows
