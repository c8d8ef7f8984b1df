# The two everyday commands: `make run` and `make test`.
# Both first install what is missing on a Debian 12 machine.

PACKAGES := cmake g++ make qt6-base-dev libgtest-dev libgmock-dev
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: run test setup build build-test clean

setup:
	@missing=""; \
	for p in $(PACKAGES); do \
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

clean:
	rm -rf build build-test
