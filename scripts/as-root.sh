# shellcheck shell=bash
# Sourced by the scripts that need root for a step.
#   as_root [NAME=VALUE...] COMMAND [ARG...]
# Runs COMMAND as root: directly when this is root, through sudo otherwise.
# sudo's env_reset drops the environment, so what the command needs from it
# goes as NAME=VALUE words, through env, either way.
as_root() {
  if [ "$(id -u)" -eq 0 ]; then env "$@"; else sudo env "$@"; fi
}
