# The two commands a newcomer needs: `make run` and `make test`.
BUILD_DIR   ?= build
RUN_DIR     ?= build-run
PACKAGE_DIR ?= build-package
BENCH_DIR   ?= build-bench
DIARY_HOME  ?= $(HOME)/Pagewren
CMAKE_FLAGS ?=

.PHONY: deps configure build run test bench package clean

deps:
	@./scripts/install-deps test

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DPAGEWREN_WERROR=ON $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR)

# Only what the window needs: no test frameworks, no tests, no benchmarks.
# The launcher starts the diary in DIARY_HOME (created when missing), where it
# keeps its settings file, as the installed menu entry does in ~/Pagewren.
run:
	@./scripts/install-deps run
	cmake -S . -B $(RUN_DIR) -G Ninja -DPAGEWREN_WERROR=ON -DPAGEWREN_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(RUN_DIR) --target pagewren
	"$(RUN_DIR)/app/pagewren-launcher" "$(DIARY_HOME)"

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure --timeout 600

# A Debian package in $(PACKAGE_DIR), built with Debian's hardening flags.
package:
	@./scripts/install-deps package
	DEB_BUILD_MAINT_OPTIONS=hardening=+all; export DEB_BUILD_MAINT_OPTIONS; \
	CXXFLAGS="$$(dpkg-buildflags --get CXXFLAGS) $$(dpkg-buildflags --get CPPFLAGS)" \
	LDFLAGS="$$(dpkg-buildflags --get LDFLAGS)" \
	cmake -S . -B $(PACKAGE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
	  -DPAGEWREN_WERROR=ON -DPAGEWREN_BUILD_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(PACKAGE_DIR)
	cd $(PACKAGE_DIR) && cpack -G DEB
	@ls -1 $(PACKAGE_DIR)/*.deb

bench:
	@./scripts/install-deps bench
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DPAGEWREN_BUILD_TESTS=OFF -DPAGEWREN_BUILD_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_DIR)
	cd $(BENCH_DIR) && ./bench/pagewren_bench
	cd $(BENCH_DIR) && ./bench/pagewren_startup_bench

clean:
	rm -rf $(BUILD_DIR) $(RUN_DIR) $(PACKAGE_DIR) $(BENCH_DIR)
