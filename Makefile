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

.PHONY: all deps configure build build-release demo test lint install uninstall package clean bench bench-watch docs

all: build

# The groups of scripts/install-deps.sh that a target needs; building needs only the
# build group, and a target's groups hold for the targets it builds first.
DEPS_GROUPS = build
demo: DEPS_GROUPS = build demo
test test-valgrind test-sanitize test-tsan fuzz: DEPS_GROUPS = build test
bench bench-watch: DEPS_GROUPS = build test bench
lint: DEPS_GROUPS = build lint
# A package build that runs the unit tests needs their libraries too.
package: DEPS_GROUPS = build package $(if $(filter nocheck,$(DEB_BUILD_OPTIONS)),,test)
docs: DEPS_GROUPS = build docs

deps:
	@bash scripts/install-deps.sh $(DEPS_GROUPS)

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

demo: build
	@bash scripts/demo.sh $(BUILD_DIR)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The naming rule of .clang-tidy over the program's and the library's sources.
lint: configure
	@bash scripts/lint.sh $(BUILD_DIR) $(JOBS)

# Side-by-side figures against nginx on loopback, then the watcher's latency and
# throughput against the test server; not part of test (a few minutes).
bench: build
	@bash scripts/bench.sh $(BUILD_DIR)
	@bash scripts/watch_bench.sh $(BUILD_DIR)

# Only the watcher's figures (about half a minute).
bench-watch: build
	@bash scripts/watch_bench.sh $(BUILD_DIR)

# The API reference of the public headers, in $(BUILD_DIR)/docs/html (Doxygen).
docs: configure
	@cmake --build $(BUILD_DIR) --target docs

# Installed without debugging information (a program of a few MB instead of some 70, a
# static library of some 9 MB instead of some 140); `make install INSTALL_STRIP=` keeps it.
INSTALL_STRIP ?= --strip
# CMake's install_manifest.txt is rewritten by every install from the build tree (the
# packaging tests make one too), so make keeps its own copy of what it put in place.
INSTALLED_LIST = $(BUILD_DIR)/installed_files.txt
install: build
	@cmake --install $(BUILD_DIR) --prefix $(PREFIX) $(INSTALL_STRIP)
	@cp $(BUILD_DIR)/install_manifest.txt $(INSTALLED_LIST)

# Removes exactly the files of the last make install, and the folders of our own that
# it made (include/clarid, the CMake package's folder), once empty.
uninstall:
	@bash scripts/uninstall.sh $(INSTALLED_LIST)

# The Debian packages clarid, libclarid2 and libclarid-dev as Debian builds them:
# dpkg-buildpackage in a clean copy of the tree, below $(PACKAGE_DIR); the .deb files
# land in $(PACKAGE_DIR)/debs. Without the unit tests (make test runs them) unless
# DEB_BUILD_OPTIONS says otherwise: `make package DEB_BUILD_OPTIONS=` runs them too.
DEB_BUILD_OPTIONS ?= nocheck
package: deps
	@DEB_BUILD_OPTIONS="$(DEB_BUILD_OPTIONS)" bash scripts/debian-packages.sh $(PACKAGE_DIR) $(JOBS)

clean:
	@rm -rf $(BUILD_DIR) $(PACKAGE_DIR) $(RELEASE_DIR)

# Hardening. Each sanitizer has a build folder of its own; warnings are the plain build's
# job there (sanitizers make the compiler see false ones).
SANITIZE_DIR ?= build-sanitize
TSAN_DIR ?= build-tsan
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60
# Light optimisation and line tables only: these builds are compiled once per CI run, and
# full debug information of the Beast code costs more time than the tests themselves.
CHECKED_BUILD = -DCMAKE_BUILD_TYPE=Checked -DCLARID_BUILD_BENCH=OFF
CHECKED_FLAGS = -O1 -g1 -fno-omit-frame-pointer
# clang 16 deduces aggregates' arguments and builds the C++23 library's std::expected
# once told that its concepts are complete.
FUZZ_CXX ?= clang++-16
FUZZ_FLAGS = -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined \
	-D__cpp_concepts=202002L -Wno-macro-redefined

# The program and the library as a plain release build makes them (-O3, static), with
# warnings as errors: -O3 lets the compiler see more than the tests' build does. (The
# packages are built apart, by `make package`.)
RELEASE_DIR ?= build-release
build-release: deps
	@cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DCLARID_WERROR=ON \
		-DCLARID_BUILD_TESTS=OFF -DCLARID_BUILD_BENCH=OFF >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target clarid clarid_rest

# Every test but the packaging ones (which build programs of their own against the
# installed library) with AddressSanitizer and UndefinedBehaviorSanitizer. Instrumented
# frames are many times larger: the JSON parser's 10000 levels of nesting, which the
# plain build takes in 256 KiB of stack, need more than the default 8 MiB there.
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_DIR) $(CHECKED_BUILD) \
		"-DCMAKE_CXX_FLAGS=$(CHECKED_FLAGS) -fsanitize=address,undefined -fno-sanitize-recover=undefined" >/dev/null
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@cd $(SANITIZE_DIR) && ulimit -s 65536 && ctest --output-on-failure -j $(JOBS) --timeout 900 -LE packaging

# The concurrency test of one root client under ThreadSanitizer.
test-tsan: deps
	@cmake -S . -B $(TSAN_DIR) $(CHECKED_BUILD) "-DCMAKE_CXX_FLAGS=$(CHECKED_FLAGS) -fsanitize=thread" >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS) --target fault_library_tests
	@TSAN_OPTIONS=halt_on_error=1 $(TSAN_DIR)/tests/faults/fault_library_tests --gtest_filter='OneRootClient.*'

# The end-to-end suite with every clarid process under memcheck.
test-valgrind: build
	@bash tests/support/valgrind_e2e.sh $(BUILD_DIR) $(JOBS)

# Every fuzz target for FUZZ_SECONDS.
fuzz: deps
	@cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=$(FUZZ_CXX) -DCLARID_FUZZ=ON $(CHECKED_BUILD) \
		"-DCMAKE_CXX_FLAGS=$(CHECKED_FLAGS) $(FUZZ_FLAGS)" >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all
	@bash tests/fuzz/run_fuzzers.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(JOBS)
