# Entry points: `make test` (what CI runs), `make bench`, `make build`.
JOBS   ?= $(shell nproc)
# Tests are built with AddressSanitizer and UndefinedBehaviorSanitizer, at -O1 (the usual level for
# sanitizer builds: it halves their compile time against -O2), by clang with the fuzzer's coverage
# instrumentation: the fuzz targets (`make fuzz`) link the same libraries, so CI builds them once.
# Jumbo batches of sources, line-table debug info (enough for the sanitizers' stack traces) and, in CI's
# tree (CI=true), the libraries' precompiled headers keep the cold build short.
TEST_BUILD  ?= build/test
BENCH_BUILD ?= build/release
UNITY_BATCH ?= 8

.PHONY: deps test fuzz build bench docs play play-demo play-course clean test-sgen test-release test-tsan-audio

deps:
	scripts/install-deps

$(TEST_BUILD)/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKRELO_SANITIZE=ON -DKRELO_FUZZ=ON -DKRELO_BENCH=OFF \
	  -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=$(UNITY_BATCH) \
	  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" $(TEST_CMAKE_FLAGS)

# The software GL driver rasterises on the calling thread and keeps no shader-cache thread: the leak
# checker's stop-the-world at exit then has no driver threads to suspend (it crashed, rarely, on them),
# and parallel tests don't oversubscribe the cores. With the address checker's hook on __tls_get_addr
# (its record of dynamic TLS blocks) the leak checker's exit scan crashed, depending on the binary's
# layout, in programs that had passed: the hook stays off. The address checker keeps 32 MB of freed
# memory in quarantine (the default 256 MB is most of a game run's cost in page faults and in recycling:
# a course play takes some 40 % less CPU time), still far more than a frame frees, so a use after free
# within a frame or a few is still caught; freed pages stay mapped (returning them cost more system time
# than they saved). The tests' programs (the player, kdata) inherit these options.
TEST_ASAN_OPTIONS ?= detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0:quarantine_size_mb=32:allocator_release_to_os_interval_ms=-1
test: deps $(TEST_BUILD)/build.ninja
	cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true ASAN_OPTIONS=$(TEST_ASAN_OPTIONS) UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# libFuzzer targets, built in the test tree and each run for FUZZ_SECONDS, FUZZ_JOBS at a time.
FUZZ_SECONDS ?= 60
FUZZ_JOBS    ?= $(JOBS)
fuzz: deps $(TEST_BUILD)/build.ninja
	scripts/run-fuzz $(FUZZ_SECONDS) $(TEST_BUILD) $(FUZZ_JOBS)

$(BENCH_BUILD)/build.ninja: | deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKRELO_TESTS=OFF

build: deps $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) -j $(JOBS)

# docs/scripting-api.md and docs/classes.md generated anew from the engine (a test fails while the
# committed ones differ).
docs: deps $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target reference-docs

bench: build
	@for b in $(BENCH_BUILD)/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done
	@echo "== high-score service" && python3 services/highscores/bench.py --clients 20 --submissions 6000
	@echo "== high-score service, 2000 slow connections open" && python3 services/highscores/bench.py --clients 20 --submissions 2000 --slow 2000

# The game: the player, the assemblies and the game's bundle, its content generated from game/content
# (meshes, textures, sounds and the scenes expanded from the compact courses), in a window when there is
# a display, else headless from the splash through the menu into course 1 and back to the menu as
# game/content/play-input.txt plays it, with every 100th frame written to out/. `make play-demo` does the
# same with the engine's demo scene (headless for 300 frames, every 60th written).
PLAY_BUNDLE ?= build/bundle
PLAY_CONTENT ?= build/content
PLAY_DESCRIPTION = $(PLAY_CONTENT)/bundle.json
# The game's online high scores go to a service on loopback for the session: its default port is the one
# of the game's default addresses (game/flow/GameTexts.cs); its tables are kept in HIGHSCORE_DB.
HIGHSCORE_PORT ?= 8642
HIGHSCORE_DB ?= build/highscores.sqlite
PLAY_HEADLESS = --frames 5060 --input game/content/play-input.txt --every 100
play-demo: PLAY_DESCRIPTION = game/content/demo-bundle.json
play-demo: PLAY_BUNDLE = build/demo-bundle
play-demo: PLAY_HEADLESS = --frames 300 --every 60
play play-demo: deps $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target krelo-player kdata KreloEngine KreloDomainLoad KreloScriptLang KreloGame krelo_aot_images
	rm -rf $(PLAY_BUNDLE) $(PLAY_CONTENT)
	python3 game/content/generate.py $(PLAY_CONTENT)
	$(BENCH_BUILD)/tools/kdata/kdata bundle $(PLAY_DESCRIPTION) -o $(PLAY_BUNDLE) --assemblies $(BENCH_BUILD)/managed
	@if [ -n "$$DISPLAY" ]; then \
	  scripts/with-highscores $(HIGHSCORE_PORT) $(HIGHSCORE_DB) $(BENCH_BUILD)/app-shell/krelo-player $(PLAY_BUNDLE); \
	else \
	  mkdir -p out && scripts/with-highscores $(HIGHSCORE_PORT) $(HIGHSCORE_DB) \
	    $(BENCH_BUILD)/app-shell/krelo-player --headless $(PLAY_HEADLESS) --shots out $(PLAY_BUNDLE) && \
	  echo "frames written to out/" && ls out; \
	fi

# Course 1 played headless from its input script (game/content/course01-input.txt, written by
# scripts/course-inputs: a touch to start, then for each shot a drag that aims the launcher at the pins,
# the fire button, and touches that start the next shot), writing every 600th frame to out/; the log
# shows each shot, every pin down, each section's tally and the course's result.
play-course: deps $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target krelo-player kdata KreloEngine KreloDomainLoad KreloScriptLang KreloGame krelo_aot_images
	rm -rf $(PLAY_BUNDLE)-course01 $(PLAY_CONTENT)
	python3 game/content/generate.py $(PLAY_CONTENT)
	$(BENCH_BUILD)/tools/kdata/kdata bundle $(PLAY_CONTENT)/play-course01.json -o $(PLAY_BUNDLE)-course01 --assemblies $(BENCH_BUILD)/managed
	mkdir -p out && $(BENCH_BUILD)/app-shell/krelo-player --headless --frames 4400 --input game/content/course01-input.txt \
	  --shots out --every 600 $(PLAY_BUNDLE)-course01

clean:
	rm -rf build

# The whole suite against the SGen flavour of the managed runtime (a moving collector), in its own build
# folder. Not part of CI's run.
SGEN_BUILD ?= build/sgen
test-sgen:
	$(MAKE) test TEST_BUILD=$(SGEN_BUILD) TEST_CMAKE_FLAGS=-DKRELO_MONO_SGEN=ON

# The whole suite in an optimised build without the sanitizers (RelWithDebInfo at -O2), in its own build
# folder, with the environment of `make test`. Not part of CI's run.
RELEASE_TEST_BUILD ?= build/release-test
test-release: deps
	cmake -S . -B $(RELEASE_TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRELO_SANITIZE=OFF -DKRELO_TESTS=ON \
	  -DKRELO_BENCH=OFF -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG"
	cmake --build $(RELEASE_TEST_BUILD) -j $(JOBS)
	cd $(RELEASE_TEST_BUILD) && LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS)

# The audio tests under ThreadSanitizer (the streaming thread and the main thread share voices), in their
# own build folder. Not part of CI's run.
TSAN_BUILD ?= build/tsan
test-tsan-audio: deps
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRELO_TSAN=ON -DKRELO_BENCH=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target test_audio
	cd $(TSAN_BUILD)/tests && TSAN_OPTIONS=halt_on_error=1 ./test_audio
