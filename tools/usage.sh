# usage.sh - sourced by the tools (POSIX sh): --help and wrong arguments answered as the
# programs answer them, before anything is built: --help prints the usage on standard
# output, status 0; a wrong argument gets a line saying so and the usage on standard
# error, status 2.

# The usage is the script's opening comment: the lines after "#!" up to the first line
# that is not a comment.
tool_usage() {
  sed -n '2,/^[^#]/{/^#/{s/^# \{0,1\}//;p;};}' "$0"
}

# tool_help "$@": prints the usage and exits 0 when the first argument asks for help.
tool_help() {
  case "${1:-}" in
    --help | -h) tool_usage; exit 0 ;;
  esac
}

# tool_reject WHY: the line, the usage, status 2.
tool_reject() {
  echo "$(basename "$0"): $1" >&2
  tool_usage >&2
  exit 2
}

# tool_no_options "$@": refuses any argument that looks like an option.
tool_no_options() {
  for tool_arg in "$@"; do
    case $tool_arg in -*) tool_reject "unknown option $tool_arg" ;; esac
  done
}

# tool_seconds VALUE: refuses what is not a positive number of seconds.
tool_seconds() {
  case $1 in
    '' | *[!0-9.]* | *.*.* | . | .* | *.) tool_reject "not a positive number of seconds: $1" ;;
  esac
  case $1 in *[1-9]*) ;; *) tool_reject "not a positive number of seconds: $1" ;; esac
}
