#!/usr/bin/env bash
# Builds the libraries and the tests of the given test folders with AddressSanitizer and
# UndefinedBehaviorSanitizer into build-asan/ and runs them; the first report fails its test.
# Without arguments: the folders that CI checks.
set -euo pipefail
cd "$(dirname "$0")/.."
folders=("$@")
if [ ${#folders[@]} -eq 0 ]; then folders=(platform core imaging web fuzz layers); fi
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORV_SANITIZE=ON >/dev/null
targets=()
for folder in "${folders[@]}"; do targets+=(--target "${folder}_tests"); done
cmake --build build-asan --parallel "$(nproc)" "${targets[@]}"
regex="^($(IFS='|'; echo "${folders[*]}"))/"
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" -R "$regex"
