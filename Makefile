# Front door of the project: every target installs what is missing first (scripts/install-deps).
JOBS ?= $(shell nproc)
MAKEFLAGS += --no-print-directory
FUZZ_SECONDS ?= 60
CMAKE_TEST_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEX_WERROR=ON -DTARVEX_BUILD_TESTS=ON
# make run: the programs alone, optimised, in a folder of their own so that the test build's
# configuration stays as it is; warnings do not stop it.
CMAKE_RUN_FLAGS = -DCMAKE_BUILD_TYPE=Release -DTARVEX_BUILD_TESTS=OFF

.PHONY: help deps deps-run build programs dist run test test-asan bench bench-build fuzz format \
	format-check clean

help:
	@echo "make run        build the two programs (Release, no tests), install them into dist/"
	@echo "                and start the window; installs only what building and running need"
	@echo "make test       build with -Werror and run every test"
	@echo "make test-asan  run the unit and widget tests under AddressSanitizer and UBSan"
	@echo "make bench      build in Release and run the benchmarks"
	@echo "make bench-build  only build the benchmarks"
	@echo "make fuzz       build the libFuzzer targets with clang and run each for FUZZ_SECONDS"
	@echo "make format     format the sources with clang-format"
	@echo "make format-check  fail when a source is not formatted"
	@echo "make clean      remove the build folders (dist/ is kept)"

deps:
	@scripts/install-deps

deps-run:
	@scripts/install-deps --run

build: deps
	@cmake -S . -B build $(CMAKE_TEST_FLAGS) >/dev/null
	@cmake --build build -j$(JOBS)

# The two programs and what is installed with them, without the tests.
programs: deps-run
	@cmake -S . -B build-run $(CMAKE_RUN_FLAGS) >/dev/null
	@cmake --build build-run -j$(JOBS) --target tarvex_programs

dist: programs
	@cmake --install build-run --prefix dist >/dev/null

# dist/ is an installation: the window keeps its files in the XDG folders (~/.config/tarvex,
# ~/.local/share/tarvex), as an installed copy does.
run: dist
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "No display: the window needs a desktop session; for a run without one use dist/bin/tarvex-batch --help."; \
	else \
		dist/bin/tarvex; \
	fi

test: build
	@cd build && ctest --output-on-failure -j$(JOBS)

test-asan: deps
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
		-DTARVEX_SANITIZE=ON -DTARVEX_WERROR=ON -DTARVEX_BUILD_TESTS=ON >/dev/null
	@cmake --build build-asan -j$(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j$(JOBS) -E '^(e2e|install)\.'

bench-build: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTARVEX_BUILD_BENCH=ON \
		-DTARVEX_BUILD_TESTS=OFF -DTARVEX_BUILD_UI=ON >/dev/null
	@cmake --build build-bench -j$(JOBS)

bench: bench-build
	@for b in build-bench/bench/tarvex_bench_*; do \
		[ -f $$b ] && [ -x $$b ] || continue; \
		echo "== $$b"; $$b || exit 1; \
	done

fuzz:
	@scripts/install-deps --fuzz
	@cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DTARVEX_FUZZ=ON -DTARVEX_BUILD_TESTS=OFF -DTARVEX_BUILD_UI=OFF >/dev/null
	@cmake --build build-fuzz -j$(JOBS)
	@for f in build-fuzz/fuzz/fuzz_*; do \
		[ -f $$f ] && [ -x $$f ] || continue; \
		echo "== $$f for $(FUZZ_SECONDS) s"; \
		mkdir -p build-fuzz/corpus/$$(basename $$f); \
		$$f -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=2048 -timeout=10 \
			build-fuzz/corpus/$$(basename $$f) fuzz/seeds/$$(basename $$f) || exit 1; \
	done

format: deps
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

format-check: deps
	@clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

clean:
	@rm -rf build build-run build-asan build-bench build-fuzz
