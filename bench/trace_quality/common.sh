# Sourced by run.sh and lines.sh with their arguments: the tool (--convert PATH, else the build's)
# in tool, the other arguments in args, the cache folder in cache; installs what the measures
# need, the packages in extra_packages besides, and checks the tool is built.
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
tool="$here/../../build/bin/zumbrel-convert"
args=()
while (($#)); do
    case $1 in
        --convert) tool=$2; shift 2 ;;
        --convert=*) tool=${1#*=}; shift ;;
        *) args+=("$1"); shift ;;
    esac
done
cache="${XDG_CACHE_HOME:-$HOME/.cache}/zumbrel-bench/trace_quality"
"$here/../../scripts/apt_install.sh" imagemagick mate-backgrounds python3-numpy python3-pil \
    python3-scipy python3-skimage fonts-ipafont-gothic ${extra_packages[@]+"${extra_packages[@]}"}
[ -x "$tool" ] || { echo "no zumbrel-convert at $tool: build it first (scripts/build.sh build)" >&2; exit 1; }
