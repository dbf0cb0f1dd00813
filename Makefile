# Orvane: set-up, build and test on Debian 12.
BUILD ?= build
SANITIZE ?= OFF
CMAKE_FLAGS ?=

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
PACKAGES := $(shell grep -v '^\#' packages.txt | grep -v '^$$')

.PHONY: all deps configure build test bench demo package clean windows test-windows windows-demo windows-package

all: build

# Installs only what is missing; apt-get update runs once, and only when something is.
deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'install ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y $$missing; \
	fi

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANE_SANITIZE=$(SANITIZE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j$$(nproc)

bench: build
	$(BUILD)/bin/orvane-bench-dbf
	$(BUILD)/bin/orvane-bench-query
	$(BUILD)/bin/orvane-bench-report
	$(BUILD)/bin/orvane-bench-stats

# The demo share, and the window on it. Without a display (a server, a container) the demo's
# queries are printed through orvane-query, a picture of the window with a query selected is
# written from the offscreen platform, and the ways to see the window are named.
DEMO_SHARE ?= $(BUILD)/demo-share
DEMO_QUERIES := $(BUILD)/bin/Queries
DEMO_PICTURE := $(BUILD)/demo-window.png
DEMO_QUERY ?= Outgoing/Pending

demo: build
	$(BUILD)/bin/orvane-demo $(DEMO_SHARE) --queries $(DEMO_QUERIES)
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/bin/Orvane; \
	else \
	  find $(DEMO_QUERIES) -type f | sort | while IFS= read -r query; do \
	    rows=$$($(BUILD)/bin/orvane-query "$$query" 2>/dev/null) || exit 1; \
	    echo "== $$query ($$(($$(printf '%s\n' "$$rows" | wc -l) - 1)) records)"; \
	    printf '%s\n' "$$rows" | head -n 6; \
	  done; \
	  $(BUILD)/bin/orvane-window-picture $(DEMO_PICTURE) "$(DEMO_QUERY)" || exit 1; \
	  echo "A picture of the window with $(DEMO_QUERY) selected: $(DEMO_PICTURE)"; \
	  echo "No display here. To see the window: xvfb-run -a $(BUILD)/bin/Orvane (with a VNC"; \
	  echo "or screenshot tool), or log in with a forwarded display (ssh -X) and run make demo."; \
	fi

# The Debian package of the build (CPack), in $(BUILD).
package: build
	cd $(BUILD) && cpack -G DEB

# The Windows programs, cross-built with mingw-w64 into build-windows/bin, and their tests
# run by ctest through Wine (in a prefix of the build's own, made once with wineboot -i).
WINDOWS_BUILD ?= build-windows

# Qt for Windows comes from cmake/windows-qt: built once from Debian's source of the host's Qt
# into a cache outside the build trees ($$XDG_CACHE_HOME/orvane, ~/.cache when unset).
windows: deps
	qt=$$(cmake/windows-qt | tail -n 1) && \
	cmake -S . -B $(WINDOWS_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DORVANE_QT_PREFIX="$$qt" $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_BUILD)

# The cross-build test compares with the Linux build, so that is made too.
test-windows: windows build
	cmake/wine-run $(CURDIR)/$(WINDOWS_BUILD)/wineprefix cmd /c exit
	cd $(WINDOWS_BUILD) && ctest --output-on-failure -j$$(nproc) $(CTEST_FLAGS)

# A picture of Orvane.exe on the demo share under Wine, in an X server of its own (Xvfb).
windows-demo: windows
	cmake/wine-run $(CURDIR)/$(WINDOWS_BUILD)/wineprefix cmd /c exit
	/usr/bin/python3 tests/wine/WindowUnderWineTest.py $(WINDOWS_BUILD)/bin cmake/wine-run \
	  $(CURDIR)/$(WINDOWS_BUILD)/wineprefix $(WINDOWS_BUILD)/demo-window $(WINDOWS_BUILD)/demo-window.png

# The Windows installer (NSIS) and a zip of the programs, in $(WINDOWS_BUILD).
windows-package: windows
	cmake/windows-package $(WINDOWS_BUILD) $$(sed -n 's/^project(Orvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

clean:
	rm -rf $(BUILD)
