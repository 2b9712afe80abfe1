#!/usr/bin/env bash
# Builds the fuzz targets with clang and libFuzzer and runs them.
#   scripts/fuzz.sh [runs] [target...]
# Each target starts from a copy of its corpus (tests/fuzz/<name>/corpus) and
# stops after <runs> inputs (default 1000000); an input over 1 s or a process
# over 512 MB counts as a failure. Findings land in build/fuzz/findings.
# JOBS sets the build's parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh --fuzz
build=build/fuzz
runs=${1:-1000000}
shift || true
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQVRN_FUZZ=ON -DQVRN_TESTS=OFF \
  -DQVRN_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target qvrn_fuzz_all
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for dir in tests/fuzz/*/corpus; do
    targets+=("$(basename "$(dirname "$dir")")")
  done
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# A large block's shadow is cleared in place and a new block is not filled:
# with the defaults, mapping and filling a client took most of each input.
# Freed memory stays mapped (returning it cost a TLB flush each time), the
# quarantine is smaller and a block records 8 callers: about twice the rate.
export ASAN_OPTIONS=${ASAN_OPTIONS:-clear_shadow_mmap_threshold=1073741824:max_malloc_fill_size=0:allocator_release_to_os_interval_ms=-1:quarantine_size_mb=64:malloc_context_size=8}
for name in "${targets[@]}"; do
  work="$build/work/$name"
  mkdir -p "$work" "$build/findings/$name"
  cp -n tests/fuzz/"$name"/corpus/* "$work"/
  echo "== $name: $runs runs"
  "$build/fuzz/$name" -runs="$runs" -timeout=1 -rss_limit_mb=512 -malloc_limit_mb=512 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$build/findings/$name/" "$work"
done
