#!/usr/bin/env bash
# Meshes the CAD sample files of Debian's occt-misc, netgen-doc and gmsh-doc
# packages three ways, one after another, each run in its own process under a
# processor-time limit: our tavin-mesh, Netgen's own OCC pipeline
# (realcad_netgen) and gmsh. Sizes: maxh = bounding-box diagonal / 20,
# minh = maxh / 20; models without solids are meshed up to dimension 2.
# Every mesh is judged by one checker (realcad_check). Prints one table, the
# processor-time ratios and a summary; writes the raw figures to
# WORK/results.tsv.
#
#   benchmarks/realcad/realcad.sh [options]
#     --files REGEX      only corpus files whose name matches (grep -E)
#     --limit N          only the first N of them
#     --time-limit S     processor seconds per run (default 300)
#     --meshers LIST     comma-separated subset of ours,netgen,gmsh
#     --ours PATH        our program (default BUILD/src/app/tavin-mesh, or
#                        BUILD/src/tavin-mesh or BUILD/bin/tavin-mesh if there)
#     --build DIR        build folder with the benchmark programs (default build)
#     --work DIR         corpus and results (default build-realcad)
#     --no-build         do not bring the benchmark programs up to date first
#
# The corpus is fetched once into WORK/corpus (apt-get download, dpkg -x; the
# STEP, IGES and BREP files below usr/share, .gz ones unpacked, one copy of
# each content); WORK/corpus/index.tsv says where each file came from.
set -euo pipefail

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build_dir="${source_dir}/build"
work_dir="${source_dir}/build-realcad"
ours=""
time_limit=300
files_regex=""
file_limit=0
meshers="ours,netgen,gmsh"
build_programs=1
packages=(occt-misc netgen-doc gmsh-doc)

usage() { sed -n '/^#   benchmarks/,/^#     --no-build/s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; exit "${1:-0}"; }

while [ $# -gt 0 ]; do
  case "$1" in
    --files) files_regex="$2"; shift 2 ;;
    --limit) file_limit="$2"; shift 2 ;;
    --time-limit) time_limit="$2"; shift 2 ;;
    --meshers) meshers="$2"; shift 2 ;;
    --ours) ours="$2"; shift 2 ;;
    --build) build_dir="$(realpath -m "$2")"; shift 2 ;;
    --work) work_dir="$(realpath -m "$2")"; shift 2 ;;
    --no-build) build_programs=0; shift ;;
    -h|--help) usage 0 ;;
    *) echo "realcad.sh: unknown option $1" >&2; usage 2 ;;
  esac
done
# Our program: the first of the usual places in the build folder that has it.
if [ -z "${ours}" ]; then
  ours="${build_dir}/src/app/tavin-mesh"
  for candidate in "${build_dir}/src/app/tavin-mesh" "${build_dir}/src/tavin-mesh" "${build_dir}/bin/tavin-mesh"; do
    if [ -x "${candidate}" ]; then ours="${candidate}"; break; fi
  done
fi
programs="${build_dir}/benchmarks/realcad"
corpus="${work_dir}/corpus"
results="${work_dir}/results"

# ---- programs ---------------------------------------------------------------

if [ "${build_programs}" = 1 ]; then
  cmake --build "${build_dir}" --parallel 2 \
    --target realcad_run realcad_shape realcad_netgen realcad_check >/dev/null
fi
for program in realcad_run realcad_shape realcad_netgen realcad_check; do
  [ -x "${programs}/${program}" ] || { echo "realcad.sh: ${programs}/${program} is not built" >&2; exit 1; }
done

# ---- corpus -----------------------------------------------------------------

fetch_corpus() {
  local debs="${work_dir}/debs" root="${work_dir}/root" staging="${work_dir}/staging"
  rm -rf "${debs}" "${root}" "${staging}" "${corpus}"
  mkdir -p "${debs}" "${root}" "${staging}" "${corpus}"
  if ! (cd "${debs}" && apt-get download "${packages[@]}" >"${work_dir}/apt.log" 2>&1); then
    echo "realcad.sh: apt-get download ${packages[*]} failed (see ${work_dir}/apt.log; apt-get update first?)" >&2
    exit 1
  fi
  for deb in "${debs}"/*.deb; do dpkg -x "${deb}" "${root}"; done
  printf 'file\tsha256\torigin\tcopy\n' >"${corpus}/index.tsv.new"
  declare -A seen=()
  local path name copy hash
  while IFS= read -r path; do
    name="$(basename "${path}")"
    copy="${staging}/${name%.gz}"
    case "${path}" in
      *.gz|*.GZ) gunzip -c "${path}" >"${copy}" ;;
      *) cp "${path}" "${copy}" ;;
    esac
    hash="$(sha256sum "${copy}" | cut -d' ' -f1)"
    if [ -n "${seen[${hash}]:-}" ]; then
      printf '%s\t%s\t%s\tduplicate\n' "${seen[${hash}]}" "${hash}" "${path#"${root}"/}" >>"${corpus}/index.tsv.new"
      continue
    fi
    name="$(basename "${copy}")"
    while [ -e "${corpus}/${name}" ]; do name="${name%.*}_.${name##*.}"; done
    mv "${copy}" "${corpus}/${name}"
    seen[${hash}]="${name}"
    printf '%s\t%s\t%s\tkept\n' "${name}" "${hash}" "${path#"${root}"/}" >>"${corpus}/index.tsv.new"
  done < <(find "${root}/usr/share" -type f -regextype posix-extended \
             -iregex '.*\.(step|stp|iges|igs|brep|brp)(\.gz)?' | LC_ALL=C sort)
  mv "${corpus}/index.tsv.new" "${corpus}/index.tsv"
  rm -rf "${staging}"
}

[ -f "${corpus}/index.tsv" ] || fetch_corpus

mapfile -t files < <(ls "${corpus}" | grep -v '^index\.tsv$' | LC_ALL=C sort \
                       | { if [ -n "${files_regex}" ]; then grep -E -- "${files_regex}" || true; else cat; fi })
if [ "${file_limit}" -gt 0 ] && [ "${#files[@]}" -gt "${file_limit}" ]; then
  files=("${files[@]:0:${file_limit}}")
fi
[ "${#files[@]}" -gt 0 ] || { echo "realcad.sh: no corpus file matches" >&2; exit 1; }

# ---- runs -------------------------------------------------------------------

# Value of KEY in a line of key=value pairs ("" when absent).
field() { sed -n "s/^\(.* \)\{0,1\}$1=\([^ ]*\).*/\2/p" <<<"$2"; }

# Runs one mesher on one file; prints the runner's line.
run_mesher() {
  local mesher="$1" file="$2" out="$3" log="$4" maxh="$5" minh="$6" dim="$7"
  local -a command
  case "${mesher}" in
    ours)
      [ -x "${ours}" ] || { echo "status=missing"; return; }
      command=("${ours}" "${file}" -o "${out}" --maxh "${maxh}" --minh "${minh}" --quiet)
      [ "${dim}" = 3 ] || command+=(--dim "${dim}") ;;
    netgen) command=("${programs}/realcad_netgen" "${file}" "${out}" "${maxh}" "${minh}" "${dim}") ;;
    gmsh)
      command=(gmsh "-${dim}" -clmax "${maxh}" -clmin "${minh}" -format msh22 -o "${out}" "${file}")
      command -v gmsh >/dev/null || { echo "status=missing"; return; } ;;
  esac
  "${programs}/realcad_run" "${time_limit}" "${log}" -- "${command[@]}"
}

IFS=',' read -r -a mesher_list <<<"${meshers}"
mkdir -p "${results}"
tsv="${work_dir}/results.tsv"
printf 'file\tkind\tsolids\tfaces\tdiagonal\tcad_volume\tmaxh\tminh\tmesher\tstatus\texit\tsignal\tcpu_s\twall_s\tpeak_mib\tnodes\telements\tsurface\tvolume_elements\tconforming\tpositive\tmesh_volume\tvolume_error_pct\tmesh_diagonal\tnote\n' >"${tsv}"

for name in "${files[@]}"; do
  file="${corpus}/${name}"
  facts="$("${programs}/realcad_shape" "${file}" 2>&1)" || facts="kind=unreadable note=${facts// /_}"
  kind="$(field kind "${facts}")"; solids="$(field solids "${facts}")"; faces="$(field faces "${facts}")"
  diagonal="$(field diagonal "${facts}")"; cad_volume="$(field volume "${facts}")"
  maxh="$(awk -v d="${diagonal:-0}" 'BEGIN { printf "%.6g", d / 20 }')"
  minh="$(awk -v h="${maxh}" 'BEGIN { printf "%.6g", h / 20 }')"
  dim=3; [ "${solids:-0}" -gt 0 ] || dim=2
  mkdir -p "${results}/${name}"
  for mesher in "${mesher_list[@]}"; do
    out="${results}/${name}/${mesher}.msh"; log="${results}/${name}/${mesher}.log"
    rm -f "${out}"
    check=""; note=""
    if [ "${faces:-0}" -eq 0 ]; then
      run="status=skipped"; note="no faces to mesh (${kind})"
    else
      run="$(run_mesher "${mesher}" "${file}" "${out}" "${log}" "${maxh}" "${minh}" "${dim}")"
    fi
    status="$(field status "${run}")"
    if [ "${status}" = ok ]; then
      if [ ! -s "${out}" ]; then
        status=fail; note="exit 0 without a mesh file"
      else
        check="$("${programs}/realcad_check" --cad-volume "${cad_volume}" "${out}")" || true
        if [ -n "$(field error "${check}")" ]; then
          status=fail; note="unreadable mesh: $(sed -n 's/.*error="\(.*\)"$/\1/p' <<<"${check}")"
        elif [ "$(field dim "${check}")" != "${dim}" ]; then
          status=fail; note="no elements of dimension ${dim}"
        fi
      fi
    elif [ "${status}" = fail ] && [ -f "${log}" ]; then
      note="$( { grep -i -m 1 -E '^tavin-mesh:|error|exception|terminate called' "${log}" || grep -v '^[[:space:]]*$' "${log}" | tail -n 1; } \
               | cut -c1-120 | tr '\t' ' ')"
      signal="$(field signal "${run}")"
      [ "${signal:-0}" = 0 ] || note="signal ${signal}; ${note}"
    fi
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' \
      "${name}" "${kind}" "${solids}" "${faces}" "${diagonal}" "${cad_volume}" "${maxh}" "${minh}" "${mesher}" \
      "${status}" "$(field exit "${run}")" "$(field signal "${run}")" "$(field cpu "${run}")" \
      "$(field wall "${run}")" "$(field peak_mib "${run}")" "$(field nodes "${check}")" \
      "$(field elements "${check}")" "$(field surface "${check}")" "$(field volume_elements "${check}")" \
      "$(field conforming "${check}")" "$(field positive "${check}")" "$(field volume "${check}")" \
      "$(field volume_error_pct "${check}")" "$(field diagonal "${check}")" "${note}" >>"${tsv}"
    printf '.' >&2
  done
done
echo >&2

# ---- table and summary ------------------------------------------------------

[ -x "${ours}" ] && echo "ours: ${ours}" || echo "ours: ${ours} (missing)"
awk -F'\t' -v meshers="${meshers}" -f "$(dirname "${BASH_SOURCE[0]}")/report.awk" "${tsv}"
echo "raw figures: ${tsv}"
