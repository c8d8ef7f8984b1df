# The everyday commands: `make run` and `make test`; also `make bench`
# (benchmarks on generated databases) and `make fuzz` (libFuzzer targets).
# Each first installs what is missing on a Debian 12 machine.

# locales: the locale sources from which a case-mapping test builds a Turkish
# locale of its own.
PACKAGES := cmake g++ make qt6-base-dev libgtest-dev libgmock-dev libbenchmark-dev locales
FUZZ_PACKAGES := clang libclang-rt-14-dev
SETUP_PACKAGES ?= $(PACKAGES)
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# make fuzz: seconds per target, and how many targets run at once.
FUZZ_TIME ?= 120
FUZZ_JOBS ?= 4
# make bench: extra arguments for the benchmark program (e.g. a filter).
BENCH_ARGS ?=

.PHONY: run test setup build build-test bench fuzz clean

setup:
	@missing=""; \
	for p in $(SETUP_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

build: setup
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELDRIX_TESTS=OFF
	cmake --build build -j $(JOBS) --target veldrix

run: build
	./build/gui/veldrix

build-test: setup
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DVELDRIX_SANITIZE=ON
	cmake --build build-test -j $(JOBS)

test: build-test
	cd build-test && ctest --output-on-failure -j $(JOBS)

bench: setup
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DVELDRIX_BENCH=ON \
	  -DVELDRIX_TESTS=OFF -DVELDRIX_GUI=OFF
	cmake --build build-bench -j $(JOBS) --target veldrix_bench
	./build-bench/bench/veldrix_bench $(BENCH_ARGS)

fuzz:
	$(MAKE) setup SETUP_PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)"
	cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DVELDRIX_FUZZ=ON -DVELDRIX_TESTS=OFF -DVELDRIX_GUI=OFF
	cmake --build build-fuzz -j $(JOBS)
	bash fuzz/run_fuzz.sh build-fuzz $(FUZZ_TIME) $(FUZZ_JOBS)

clean:
	rm -rf build build-test build-bench build-fuzz
