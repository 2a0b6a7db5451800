# The two commands a newcomer needs: `make run` and `make test`.
# `make test` is three builds, each with its tests: the normal one in build/
# (the ctest suite; it also builds the benchmarks and runs each briefly), then
# test-sanitize and test-fuzz below. CONTRIBUTING.md's test suite section gives their times.
BUILD_DIR   ?= build
RUN_DIR     ?= build-run
PACKAGE_DIR ?= build-package
BENCH_DIR   ?= build-bench
DIARY_HOME  ?= $(HOME)/Pagewren
CMAKE_FLAGS ?=
SANITIZE_DIR ?= build-asan
FUZZ_DIR    ?= build-fuzz
# Seconds per fuzzer: a short run in `make test`, a long one in `make fuzz`.
FUZZ_SMOKE_TIME ?= 20
FUZZ_TIME   ?= 600
# Leaks inside Qt and fontconfig that live until exit are suppressed by name
# in the committed file; ours are not.
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer-suppressions.txt:print_suppressions=0

# Alt+S sent to the calendar leaks a few hundred bytes inside Qt's own date
# popup, where no frame of ours or name of Qt's can be matched by a
# suppression: that one test runs with the address and undefined-behaviour
# checks but without the leak check.
QT_LEAKING_TEST = MainWindowTest.ShortcutsWorkFromEveryControlAndOnlyWithExactlyCtrl

# UndefinedBehaviorSanitizer checks a virtual call's object by writing it into
# a pipe, which a process out of file descriptors cannot make: it then reports
# every such call as one on a bad object. The case that runs the diary out of
# descriptors runs in the plain build only.
OUT_OF_DESCRIPTORS_TEST = SingleInstanceTest.ADiaryOutOfFileDescriptorsStillAnswers

# Debian's hardening flags, as the package is built with them. The test build
# and the package build share them and the "hardened" preset in
# CMakePresets.json (the package test packs the test build), so a warning they
# bring (an ignored result under _FORTIFY_SOURCE) fails `make test` before it
# can fail `make package`.
HARDENED_ENV = DEB_BUILD_MAINT_OPTIONS=hardening=+all; export DEB_BUILD_MAINT_OPTIONS; \
  CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)"; \
  LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)"; export CXXFLAGS LDFLAGS;

DEV_DIR     ?= build-dev
DESKTOPS_DIR ?= build-desktops

.PHONY: deps configure build run test check bench package clean test-sanitize test-fuzz fuzz tidy test-desktops

deps:
	@./scripts/install-deps test

configure: deps
	$(HARDENED_ENV) cmake --preset test -B $(BUILD_DIR) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR)

# Only what the window needs: no test frameworks, no tests, no benchmarks.
# The launcher starts the diary in DIARY_HOME (created when missing), where it
# keeps its settings file, as the installed menu entry does in ~/Pagewren.
# CMake is configured only for a new build folder or other CMAKE_FLAGS: the
# build itself configures again when a CMakeLists.txt changed.
run:
	@./scripts/install-deps run
	@if [ ! -f "$(RUN_DIR)/CMakeCache.txt" ] || \
	    [ "$$(cat "$(RUN_DIR)/pagewren-configured-with" 2>/dev/null)" != '$(CMAKE_FLAGS)' ]; then \
	  echo "cmake --preset run -B $(RUN_DIR) $(CMAKE_FLAGS)"; \
	  cmake --preset run -B $(RUN_DIR) $(CMAKE_FLAGS) && \
	  printf '%s\n' '$(CMAKE_FLAGS)' >"$(RUN_DIR)/pagewren-configured-with"; \
	fi
	cmake --build $(RUN_DIR) --target pagewren
	"$(RUN_DIR)/app/pagewren-launcher" "$(DIARY_HOME)"

# Tests run side by side, one per core (ctest -j); the desktop cases, which
# start X servers and drive them with xdotool, are marked to run alone.
test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure --timeout 600 -j $$(nproc)
	$(MAKE) test-sanitize test-fuzz

# The quick loop while changing code (CONTRIBUTING.md): an unoptimised build of
# the unit, model, window and start-up tests, run side by side; no desktops,
# package, crash or fault suites, sanitizers or fuzzers. `make test` before a
# commit still runs everything.
check: deps
	@if [ ! -f "$(DEV_DIR)/CMakeCache.txt" ]; then cmake --preset dev -B $(DEV_DIR) $(CMAKE_FLAGS); fi
	cmake --build $(DEV_DIR)
	ctest --test-dir $(DEV_DIR) --output-on-failure --timeout 300 -j $$(nproc)

# The storage, window and start-up suites again under AddressSanitizer and
# UndefinedBehaviorSanitizer (undefined behaviour stops the test), at -O1 and
# the test programs' own code at -O0 (see the asan preset and
# tests/CMakeLists.txt). The fault-injection sweep runs its saver under strace,
# where the leak check at exit cannot attach to the process: it runs in the
# plain build only, as does the crash test; the sanitizer build does not even
# build them.
test-sanitize: deps
	cmake --preset asan -B $(SANITIZE_DIR) $(CMAKE_FLAGS)
	env $(SANITIZER_ENV) cmake --build $(SANITIZE_DIR)
	env $(SANITIZER_ENV) ctest --test-dir $(SANITIZE_DIR) --output-on-failure --timeout 600 \
	  -j $$(nproc) -LE 'desktop|crash|faults' -E '^($(QT_LEAKING_TEST)|$(OUT_OF_DESCRIPTORS_TEST))$$'
	env $(SANITIZER_ENV) ASAN_OPTIONS=detect_leaks=0 ctest --test-dir $(SANITIZE_DIR) \
	  --output-on-failure --timeout 600 -R '^$(QT_LEAKING_TEST)$$'

# The fuzzers (clang, libFuzzer) on their seeds and regression inputs, one per
# core at a time.
test-fuzz: deps
	cmake --preset fuzz -B $(FUZZ_DIR) $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) --target fuzzers
	./scripts/run-fuzz $(FUZZ_DIR) $(FUZZ_SMOKE_TIME)

fuzz:
	$(MAKE) test-fuzz FUZZ_SMOKE_TIME=$(FUZZ_TIME)

# The D-Bus tray cases again on KDE Plasma (kwin_wayland on a virtual output,
# KDE's watcher in kded5, plasmashell's tray) and GNOME (gnome-shell headless
# with the AppIndicator extension), each a private session on a private bus.
# Not part of `make test`: it installs both desktops (about 1 GB) and takes
# long; CONTRIBUTING.md says more.
test-desktops:
	@./scripts/install-deps desktops
	cmake --preset test -B $(DESKTOPS_DIR) -DPAGEWREN_TEST_KDE_GNOME=ON $(CMAKE_FLAGS)
	cmake --build $(DESKTOPS_DIR) --target pagewren pagewren_desktops_test pagewren_desktop_helper
	ctest --test-dir $(DESKTOPS_DIR) --output-on-failure --timeout 600 -R '^Shells/'

# A Debian package in $(PACKAGE_DIR), built with Debian's hardening flags.
package:
	@./scripts/install-deps package
	$(HARDENED_ENV) cmake --preset package -B $(PACKAGE_DIR) $(CMAKE_FLAGS)
	cmake --build $(PACKAGE_DIR)
	cd $(PACKAGE_DIR) && cpack -G DEB
	@ls -1 $(PACKAGE_DIR)/*.deb

bench:
	@./scripts/install-deps bench
	cmake --preset bench -B $(BENCH_DIR) $(CMAKE_FLAGS)
	cmake --build $(BENCH_DIR)
	./bench/run-all $(BENCH_DIR)

# clang-tidy with the committed .clang-tidy over our sources (not part of
# `make test`: it takes long on a small machine). The build's g++-only warning
# options are unknown to clang.
tidy: build
	@./scripts/install-deps tidy
	run-clang-tidy -quiet -p $(BUILD_DIR) -j $$(nproc) -extra-arg=-Wno-unknown-warning-option \
	  '^$(CURDIR)/(storage|ui|app|tests|bench)/'

clean:
	rm -rf $(BUILD_DIR) $(RUN_DIR) $(PACKAGE_DIR) $(BENCH_DIR) $(SANITIZE_DIR) $(FUZZ_DIR) $(DEV_DIR) \
	  $(DESKTOPS_DIR)
