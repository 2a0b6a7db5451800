# The two commands a newcomer needs: `make run` and `make test`.
# The test build also builds the benchmarks: `make test` runs each briefly.
BUILD_DIR   ?= build
BENCH_DIR   ?= build-bench
DIARY_HOME  ?= $(HOME)/Pagewren
CMAKE_FLAGS ?=

.PHONY: deps configure build run test bench clean

deps:
	@./scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DPAGEWREN_WERROR=ON -DPAGEWREN_BUILD_BENCH=ON $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR)

# The diary keeps its settings file in its working directory.
run: build
	mkdir -p "$(DIARY_HOME)"
	cd "$(DIARY_HOME)" && "$(abspath $(BUILD_DIR))/app/pagewren"

test: build
	ctest --test-dir $(BUILD_DIR) --output-on-failure --timeout 600

bench: deps
	cmake -S . -B $(BENCH_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DPAGEWREN_BUILD_TESTS=OFF -DPAGEWREN_BUILD_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BENCH_DIR)
	./bench/run-all $(BENCH_DIR)

clean:
	rm -rf $(BUILD_DIR) $(BENCH_DIR)
