# SPDX-License-Identifier: GPL-3.0-or-later
# The release engine built with CMake and copied to $(EXE), in the way
# distributed testing frameworks build an engine at the top of its tree:
#
#   make [EXE=name] [CXX=compiler]   # the release build, copied to ./name (default vossik)
#   make test                         # every test, as scripts/test.sh runs them
#   make clean                        # the build directories of make, and $(EXE)
#
# Without CXX the build takes clang++ where it is installed, as CMake does
# here; with it, that compiler, in a build directory of its own. The tests
# and the microbenchmarks are left out, so only CMake and a C++20 compiler
# are needed. make -j builds in parallel, and no script of the tree is run,
# so a source archive unpacked without the files' modes builds too.

EXE ?= vossik
CMAKE ?= cmake

# make's built-in CXX (g++) is no choice of the caller's.
ifeq ($(origin CXX),default)
BUILD := build-make
COMPILER :=
else
BUILD := build-make-$(subst /,_,$(CXX))
COMPILER := -DCMAKE_CXX_COMPILER=$(CXX)
endif

.PHONY: all test clean

all:
	$(CMAKE) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DVOSSIK_TESTS=OFF -DVOSSIK_BENCH=OFF $(COMPILER)
	+$(CMAKE) --build $(BUILD) --target vossik
	cp $(BUILD)/vossik $(EXE)

# Through bash: a source archive unpacked without the files' modes still works.
test:
	bash scripts/test.sh

clean:
	rm -rf build-make build-make-*
	rm -f $(EXE)
