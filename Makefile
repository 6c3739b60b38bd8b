# Run every command from the repository's root.
BUILD_DIR ?= build
PREFIX ?= /usr/local
PACKAGE_DIR ?= $(BUILD_DIR)-package
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# CI turns warnings into errors.
ifneq ($(CI),)
CMAKE_FLAGS += -DCLARID_WERROR=ON
endif

.PHONY: all deps configure build demo test install package clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

demo: build
	@bash scripts/demo.sh $(BUILD_DIR)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# Side-by-side figures against nginx on loopback; not part of test (a few minutes).
bench: build
	@bash scripts/bench.sh $(BUILD_DIR)

install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX)

# The Debian package, from a release build of its own with the shared library, laid out
# under /usr; the .deb lands in $(PACKAGE_DIR). It links the system's shared Boost,
# OpenSSL and C++ runtime, so their security updates reach it.
package: deps
	@cmake -S . -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON -DCLARID_STATIC_DEPS=OFF \
	  -DCMAKE_INSTALL_PREFIX=/usr -DCLARID_BUILD_TESTS=OFF -DCLARID_BUILD_BENCH=OFF \
	  $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(PACKAGE_DIR) -j $(JOBS)
	@cd $(PACKAGE_DIR) && cpack -G DEB

clean:
	@rm -rf $(BUILD_DIR) $(PACKAGE_DIR)
