#!/usr/bin/env bash
# Meshes every STEP asset with Netgen's own OCC pipeline at the sizes of the
# scenario that reads it, and prints wall time, node and element counts: the
# reference figures for our own meshing pipeline.
#
#   benchmarks/netgen_reference.sh [build folder]    (default: build)
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${1:-${source_dir}/build}"

if [ ! -f "${build_dir}/CMakeCache.txt" ]; then
  cmake -S "${source_dir}" -B "${build_dir}" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVIN_BUILD_TOOLS=ON
fi
cmake --build "${build_dir}" --target tavin_netgen_reference -j2
"${build_dir}/tools/stepAssets/tavin_netgen_reference" "${source_dir}/src/tests/meshGenerator/tests/assets"
